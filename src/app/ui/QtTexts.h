#pragma once

#include <QString>

// Qt's own texts (the buttons of its dialogs, its file and print dialogs, its
// editing menus) and its locale, in the interface language: Qt's Arabic and
// French translations, none for English. Also the application's direction.
class QtTexts {
public:
    static void use(const QString &lang);

    static void resetForTest();
};
