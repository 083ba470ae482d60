/*
 * Draws on the signature pad with mouse events and checks both what the pad shows and what the
 * page closes with. A save without a real stroke brings up a hint and leaves the page open; a save
 * with one closes it with a string list of two entries, the picture as base64 PNG and the signer's
 * name. Closing by the button gives an invalid value instead.
 */
#include "support/ScreenLook.h"
#include "ui/pages/service/ServiceScreen.h"
#include "ui/pages/service/SrvSignPage.h"

#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class SignaturePad : public service_test::ServiceScreen {
protected:
    QWidget *pad() const { return find("sign.pad"); }

    // Saves and tells what happened: the hint shown, or the pad closed.
    void saveExpectingTheHint()
    {
        // The hint has to be answered as well as seen: answered() does both, so the test can go on
        // drawing on the same pad afterwards.
        ASSERT_TRUE(tap("sign.save"));
        EXPECT_TRUE(answered("Warning", "Draw the signature in the box"));
    }

    // An empty or missing first entry decodes to a null image, so a later size check fails instead
    // of reading pixels.
    static QImage pictureOf(const QVariant &closedWith)
    {
        QImage png;
        png.loadFromData(QByteArray::fromBase64(closedWith.toStringList().value(0).toLatin1()), "PNG");
        return png;
    }
};

}

TEST_F(SignaturePad, ALoneDotIsNoSignatureAndAClearedPadIsEmptyAgain)
{
    auto opened = open(new SrvSignPage(QStringLiteral("  Abu Fahd ")));
    ASSERT_TRUE(waitFor("sign.pad"));
    EXPECT_EQ(find<QLineEdit>("sign.name")->text(), "  Abu Fahd ");
    saveExpectingTheHint();

    const QPoint dot(100, 80);
    QTest::mouseClick(pad(), Qt::LeftButton, Qt::NoModifier, dot);
    const QImage drawn = test_support::grabShot(pad());
    EXPECT_LT(qGray(drawn.pixel(dot)), 120) << "a tap shows as a dot on the pad";
    saveExpectingTheHint();

    drag(pad(), {{200, 100}, {260, 120}});
    ASSERT_TRUE(tap("sign.clear"));
    // The point (230, 110) is the middle of the stroke from (200, 100) to (260, 120), so it would
    // be dark if the stroke were still there.
    EXPECT_GT(qGray(test_support::grabShot(pad()).pixel(230, 110)), 200) << "clearing wipes the pad";
    saveExpectingTheHint();
    EXPECT_FALSE(opened.done());
}

TEST_F(SignaturePad, SavingGivesThePictureTwiceThePadAndTheNameTrimmed)
{
    auto opened = open(new SrvSignPage(QStringLiteral("  Abu Fahd ")));
    ASSERT_TRUE(waitFor("sign.pad"));
    const QSize size = pad()->size();
    const QPoint dot(300, 60);
    QTest::mouseClick(pad(), Qt::LeftButton, Qt::NoModifier, dot);
    drag(pad(), {{100, 150}, {400, 170}});
    ASSERT_TRUE(tap("sign.save"));
    ASSERT_TRUE(opened.wait());
    const QStringList pair = opened.value().toStringList();
    ASSERT_EQ(pair.size(), 2);
    EXPECT_EQ(pair[1], "Abu Fahd");
    const QImage png = pictureOf(opened.value());
    ASSERT_EQ(png.size(), size * 2);
    EXPECT_LT(qGray(png.pixel(dot * 2)), 120) << "the lone tap is a dot in the picture too";
    // The line's middle is (250, 160) on the pad, which is (500, 320) in the picture of twice the
    // size.
    EXPECT_LT(qGray(png.pixel(500, 320)), 120) << "the line, halfway";
    EXPECT_EQ(png.pixel(4, 4), qRgb(255, 255, 255));
    EXPECT_TRUE(dialogs().asked().isEmpty());
}

TEST_F(SignaturePad, ANameOfBlanksIsSentEmptyAndTheCloseButtonGivesNothing)
{
    auto opened = open(new SrvSignPage(QStringLiteral("Abu Fahd")));
    ASSERT_TRUE(waitFor("sign.name"));
    find<QLineEdit>("sign.name")->clear();
    ASSERT_TRUE(typeInto("sign.name", "   "));
    // A stroke is needed here, or the save would stop at the hint and never reach the name.
    drag(pad(), {{100, 150}, {120, 150}});
    ASSERT_TRUE(tap("sign.save"));
    ASSERT_TRUE(opened.wait());
    // The default tells a list without a second entry from one whose name is empty.
    EXPECT_EQ(opened.value().toStringList().value(1, "missing"), "");

    auto left = open(new SrvSignPage(QString()));
    ASSERT_TRUE(waitFor("sign.pad"));
    drag(pad(), {{100, 150}, {120, 150}});
    ASSERT_TRUE(tap("sign.close"));
    ASSERT_TRUE(left.wait());
    EXPECT_FALSE(left.value().isValid());
}
