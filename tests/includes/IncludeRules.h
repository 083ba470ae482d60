#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The rules by which the folders of the application include each other:
// services never reach the widgets or the screens, the kit never reaches the
// screens' layer, a screen reaches another only through its public header,
// and no two folders include each other, however indirectly.
class IncludeRules {
public:
    // The folders below the screens.
    static const QStringList &serviceFolders();

    // `widgetHeaders`: the names a QtWidgets header may be included by
    // ("QWidget", "qwidget.h"), read from the Qt installation.
    IncludeRules(QString root, QSet<QString> widgetHeaders);

    // One line per broken rule, naming the file and the include; empty when all hold.
    QStringList check() const;

    // The headers of the QtWidgets include folder.
    static QSet<QString> widgetHeadersIn(const QString &folder);

private:
    struct Include {
        QString from;    // file, relative to the root
        QString target;  // the file it names, relative to the root; empty outside the tree
        QString written; // as the line writes it
        bool angled = false;
    };

    QList<Include> includes() const;
    QString resolve(const QString &from, const QString &written) const;
    void checkLayers(const Include &include, QStringList &broken) const;
    bool sameScreen(const QString &file, const QString &target) const;
    static QSet<QString> publicScreenFiles(const QList<Include> &all);
    void checkPages(const Include &include, const QSet<QString> &open, QStringList &broken) const;
    QStringList cycles(const QList<Include> &all) const;

    QString root_;
    QSet<QString> widgetHeaders_;
};
