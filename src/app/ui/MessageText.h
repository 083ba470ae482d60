#pragma once

class QString;
class QWidget;

// The body of a message or a confirmation: a short Orvane-mode text with a
// "Details" toggle to its full wording, else the text with a leading symbol
// drawn as its icon.
class MessageText {
public:
    static QWidget *make(const QString &body);
};
