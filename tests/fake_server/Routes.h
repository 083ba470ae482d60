#pragma once

namespace fake {

class Server;

// Every route family; a new family is one installer here and a line in Routes.cpp.
void installRoutes(Server &server);
void installSignInRoutes(Server &server);
void installCatalogRoutes(Server &server);
void installAccountRoutes(Server &server);
void installDocumentRoutes(Server &server);
void installTransferRoutes(Server &server);
void installVisitRoutes(Server &server);
void installReportRoutes(Server &server);
void installSerialRoutes(Server &server);

}
