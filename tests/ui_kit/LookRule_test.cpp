/*
 * Scans the sources of the screens and the kit line by line for colours or fonts made in place,
 * and fails with a list of the lines it found. Files that define the look are skipped, and the
 * text after a line comment is dropped before matching.
 */
#include "support/SourceTree.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The files that define the look: the only ones that may make a colour or a font.
const QStringList lookFiles{
    "src/app/ui_kit/QelPalette", "src/app/ui_kit/C", "src/app/ui_kit/Cat",  "src/app/ui_kit/PicColors",
    "src/app/ui_kit/HeadInk",    "src/app/ui_kit/F", "src/app/ui_kit/T",    "src/app/ui_kit/KitFonts",
    "src/app/ui_kit/TextScale", "src/app/ui_kit/Dither",
};

bool isLookFile(const QString &path)
{
    // Dropping the extension lets one entry cover header and source. The stem must match whole, so
    // the entry for Cat does not excuse CatIcon.
    const QString stem = path.left(path.lastIndexOf(u'.'));
    return lookFiles.contains(stem);
}

const QRegularExpression &ownColourOrFont()
{
    // Compiled once and reused for each line. An empty QColor() passes, while QColor(1, 2, 3) is
    // caught.
    static const QRegularExpression pattern(
        QStringLiteral(R"(QColor\s*\((?!\s*\))|QColor::from\w+|\.set(Rgb|Hsl|Hsv|NamedColor|Cmyk)\w*\s*\()"
                       R"(|\bqRgba?\s*\(|Qt::(white|black|red|green|blue|cyan|magenta|yellow|gray|darkGray|lightGray)\b)"
                       R"(|\b0x[0-9A-Fa-f]{8}\b|"#[0-9A-Fa-f]{3,8}")"
                       R"(|QFont\s*\(|QFont\s+\w+\s*[({]|\.set(PointSize|PixelSize|Family|Families|Weight|Bold|Italic)\w*\s*\()"
                       R"(|setStyleSheet\s*\()"));
    return pattern;
}

QString withoutComment(const QString &line)
{
    const qsizetype at = line.indexOf(QStringLiteral("//"));
    return at < 0 ? line : line.left(at);
}

}

TEST(LookRule, ScreensAndControlsTakeColoursAndFontsFromTheLookOnly)
{
    QStringList found;
    const QStringList files = test_support::sourceFiles("src/app/ui", {".h", ".cpp"})
                              + test_support::sourceFiles("src/app/ui_kit", {".h", ".cpp"});
    // An empty list would let the test pass without reading anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &path : files) {
        if (isLookFile(path))
            continue;
        QFile file(test_support::sourceRoot() + "/" + path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (ownColourOrFont().match(withoutComment(lines[i])).hasMatch())
                found << QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(lines[i].trimmed());
    }
    EXPECT_TRUE(found.isEmpty()) << "colours and fonts of their own:\n" << found.join(u'\n').toStdString();
}
