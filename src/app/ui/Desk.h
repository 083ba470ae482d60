#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class FileReveal;

// The desktop forms of what a phone does with its own apps: a number to call
// goes to the clipboard, a file to share is saved in the user's documents and
// shown in the file manager.
class Desk {
public:
    // Copies the trimmed number and confirms it over the page; a blank number
    // does nothing. Never fails.
    static QCoro::Task<> dial(QPointer<QWidget> context, QString phone);
    // Saves the bytes in "Qel Didov" in the documents folder under the name
    // made safe (it often carries server data), replacing a file of that
    // name, and reveals it; when the file manager cannot be asked, tells the
    // user where the file is. FileError when the folder or the file cannot be
    // written; the file is written even when the page has closed meanwhile.
    static QCoro::Task<> shareFile(QPointer<QWidget> context, QString fileName, QByteArray bytes, QString title);

    static void useRevealForTest(std::shared_ptr<FileReveal> reveal);
    static void resetForTest();

private:
    static std::shared_ptr<FileReveal> &reveal();
    static QString save(const QString &fileName, const QByteArray &bytes);
    static QCoro::Task<> message(QPointer<QWidget> context, QString title, QString text);
};
