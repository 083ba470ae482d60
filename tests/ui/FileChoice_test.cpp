/*
 * Runs the file choice tasks against a live dialog and checks what they answer when it is
 * accepted, rejected or destroyed. The dialog appears while the task is being run, so a timer set
 * beforehand finds it from inside the event loop and plays the user.
 */
#include "support/RunTask.h"
#include "ui/FileChoice.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using test_support::waitUntil;

namespace {

// Searches the top-level widgets because a dialog is a window of its own even when it has a
// parent. The result is null if the wait ends before a visible one turns up.
QFileDialog *openDialog()
{
    QFileDialog *found = nullptr;
    waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("file.choice") && widget->isVisible())
                found = qobject_cast<QFileDialog *>(widget);
        return found != nullptr;
    });
    return found;
}

// Starts the choice, lets the user act on the dialog once it shows, and gives what the choice answered.
template <typename T>
T chooseWith(QCoro::Task<T> task, const std::function<void(QFileDialog *)> &user)
{
    // The timer can fire only once runTask turns the event loop. A failed assertion in here leaves
    // just the lambda, not the test.
    QTimer::singleShot(0, [user] {
        QFileDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        user(dialog);
    });
    return test_support::runTask(std::move(task));
}

class FileChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        picture = folder.filePath(QStringLiteral("visit photo.png"));
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x89PNG\r\n\x1a\n-bytes", 14));
    }

    QTemporaryDir folder;
    QWidget window;
    QString picture;
};

TEST_F(FileChoiceTest, ChosenPictureComesWithItsNameAndBytes)
{
    const auto picked = chooseWith(FileChoice::openImage(&window, QStringLiteral("Photo")), [&](QFileDialog *dialog) {
        EXPECT_EQ(dialog->parentWidget(), &window);
        dialog->setDirectory(folder.path());
        dialog->selectFile(picture);
        // QFileDialog makes accept protected while QDialog has it public; the call is virtual, so
        // the file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->name, QStringLiteral("visit photo.png"));
    EXPECT_EQ(picked->bytes, QByteArray("\x89PNG\r\n\x1a\n-bytes", 14));
}

TEST_F(FileChoiceTest, CancelledOrOrphanedDialogGivesNothing)
{
    const struct {
        const char *what;
        std::function<void(QFileDialog *)> user;
    } cases[] = {
        {"cancelled", [](QFileDialog *dialog) { dialog->reject(); }},
        {"its window deleted", [](QFileDialog *dialog) { delete dialog->parentWidget(); }},
    };
    for (const auto &c : cases) {
        // Each case needs its own parent, since the second one deletes it and the dialog with it.
        auto *parent = new QWidget(&window);
        const auto path = chooseWith(FileChoice::openFile(parent, QStringLiteral("Open"), {}), c.user);
        EXPECT_FALSE(path.has_value()) << c.what;
    }
}

}
