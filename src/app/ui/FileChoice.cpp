/*
 * Opens a file dialog and suspends the caller until it ends. Both public calls build their dialog
 * and pass it to choose(), which turns its signals into one completion: true with a path, false
 * for a cancelled or destroyed dialog. openImage() then reads the whole file into memory.
 */
#include "ui/FileChoice.h"

#include "core/FileError.h"
#include "sync/Completion.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace {

const QString imageFilter = QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif *.webp");

QCoro::Task<std::optional<QString>> choose(QFileDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("file.choice"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The coroutine owns this, and it is also the context of both connections: they end with it,
    // so the raw mark is not used once it is gone.
    auto chosen = std::make_shared<Completion>();
    auto path = std::make_shared<QString>();
    QObject::connect(dialog, &QDialog::finished, chosen.get(), [dialog, mark = chosen.get(), path](int result) {
        // Copied now, since the dialog deletes itself on closing and may be gone when the
        // coroutine resumes. value(0) of an empty list is an empty string, which counts as no
        // choice.
        if (result == QDialog::Accepted)
            *path = dialog->selectedFiles().value(0);
        mark->complete(!path->isEmpty());
    });
    // A dialog that goes with its window never finishes.
    QObject::connect(dialog, &QObject::destroyed, chosen.get(), [mark = chosen.get()] { mark->complete(false); });
    dialog->open();
    const bool accepted = co_await Completion::wait(chosen);
    if (!accepted)
        co_return std::nullopt;
    co_return std::optional<QString>(*path);
}

}

QCoro::Task<std::optional<QString>> FileChoice::openFile(QWidget *parent, QString title, QStringList nameFilters)
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setNameFilters(nameFilters);
    const std::optional<QString> path = co_await choose(dialog);
    co_return path;
}

QCoro::Task<std::optional<FileChoice::Picked>> FileChoice::openImage(QWidget *parent, QString title)
{
    auto *dialog = new QFileDialog(parent, title,
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), imageFilter);
    const std::optional<QString> path = co_await choose(dialog);
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("cannot read %1: %2").arg(QFileInfo(*path).fileName(), file.errorString()));
    const Picked picked{QFileInfo(*path).fileName(), file.readAll()};
    co_return picked;
}
