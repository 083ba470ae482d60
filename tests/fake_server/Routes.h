#pragma once

namespace fake {

class Server;

// Every route family; a new family is one installer here and a line in Routes.cpp.
void installRoutes(Server &server);
void installSignInRoutes(Server &server);

}
