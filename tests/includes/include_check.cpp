/*
 * Checks a source tree against the include rules from the command line: it gathers the widget
 * header names from one folder, runs the rules with them and prints every broken one. The exit
 * code is 0 when the rules hold and 1 when they are broken.
 */
#include "IncludeRules.h"

#include <QCoreApplication>
#include <QTextStream>

// include_check <source root> <QtWidgets include folder>
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() != 3) {
        out << "usage: include_check <source root> <QtWidgets include folder>\n";
        // Exit code 2 means the check could not run.
        return 2;
    }
    const QSet<QString> widgets = IncludeRules::widgetHeadersIn(args[2]);
    if (widgets.isEmpty()) {
        out << "no QtWidgets headers in " << args[2] << "\n";
        return 2;
    }
    const QStringList broken = IncludeRules(args[1], widgets).check();
    for (const QString &line : broken)
        out << line << "\n";
    out << (broken.isEmpty() ? "include rules hold\n" : QString::number(broken.size()) + " broken include rules\n");
    return broken.isEmpty() ? 0 : 1;
}
