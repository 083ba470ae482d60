/*
 * Registers each route family on a server; where two families name one path, the later installer
 * wins.
 */
#include "Routes.h"

namespace fake {

void installRoutes(Server &server)
{
    installSignInRoutes(server);
    installCatalogRoutes(server);
    installAccountRoutes(server);
    installDocumentRoutes(server);
    installTransferRoutes(server);
    installVisitRoutes(server);
    installReportRoutes(server);
    installSerialRoutes(server);
}

}
