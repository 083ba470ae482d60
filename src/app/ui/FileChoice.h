#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The user's choice of a file to open, in the platform's file dialog over a
// window. The dialog is awaited, never run in a loop of its own.
class FileChoice {
public:
    struct Picked {
        QString name;
        QByteArray bytes;
    };

    // The full path of one existing file; nothing when the user cancels or the
    // window under the dialog closes meanwhile.
    static QCoro::Task<std::optional<QString>> openFile(QWidget *parent, QString title, QStringList nameFilters);
    // A picture, started in the user's pictures folder, with its file name and
    // bytes; nothing when cancelled. Raises FileError when the chosen file
    // cannot be read.
    static QCoro::Task<std::optional<Picked>> openImage(QWidget *parent, QString title);
};
