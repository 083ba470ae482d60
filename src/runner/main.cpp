// QelRorod, the desktop program of Qel Didov, built as "qelfield".
#include "runner/ApplicationStart.h"
#include "runner/QelRorod.h"

int main(int argc, char **argv) { return QelRorod::Run(argc, argv, ApplicationStart::Begin); }
