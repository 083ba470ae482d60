/*
 * Parses report HTML into a tree of HtmlNode and searches it by tag and class. parse() goes
 * through the text once with a stack of open elements: an opening tag adds a node to the innermost
 * one, and a closing tag takes that one off the stack. Text becomes child nodes with an empty tag.
 * Children are held by shared_ptr while the searches return bare pointers, so the root must
 * outlive their results.
 */
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

// Just enough of an HTML reader to query the structure the report renderer
// writes: elements with attributes, text with its character references decoded.
struct HtmlNode {
    QString tag;
    QMap<QString, QString> attrs;
    QString text;
    QList<std::shared_ptr<HtmlNode>> children;

    // Compares whole words of the class attribute, so "sum" does not match the class "summary".
    bool hasClass(const QString &name) const { return attrs.value("class").split(' ').contains(name); }

    // Searches depth first in document order, with a match listed before the matches inside it.
    // The node it is called on is not tested itself.
    QList<const HtmlNode *> all(const std::function<bool(const HtmlNode &)> &match) const
    {
        QList<const HtmlNode *> found;
        for (const auto &child : children) {
            if (match(*child))
                found.append(child.get());
            found.append(child->all(match));
        }
        return found;
    }

    QList<const HtmlNode *> withClass(const QString &tagName, const QString &cls) const
    {
        return all([&](const HtmlNode &n) { return n.tag == tagName && n.hasClass(cls); });
    }

    // Looks at direct children only, where withClass() goes all the way down.
    QList<const HtmlNode *> childrenWithClass(const QString &cls) const
    {
        QList<const HtmlNode *> found;
        for (const auto &child : children)
            if (child->hasClass(cls))
                found.append(child.get());
        return found;
    }

    // All text inside, in order.
    QString allText() const
    {
        QString t = text;
        for (const auto &child : children)
            t += child->allText();
        return t;
    }

    // Takes what stands between & and the next semicolon, so "&#65;" gives "A". Numbers are read
    // as decimal, and a name other than the four below becomes "?".
    static QString decode(const QString &raw)
    {
        QString out;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            const qsizetype end = raw.indexOf(';', i);
            const QString name = raw.mid(i + 1, end - i - 1);
            if (name.startsWith('#'))
                out += QString::fromUcs4(std::array<char32_t, 1>{char32_t(name.mid(1).toUInt())}.data(), 1);
            else
                out += name == "quot" ? "\"" : name == "amp" ? "&" : name == "lt" ? "<" : name == "gt" ? ">" : "?";
            i = end;
        }
        return out;
    }

    static std::shared_ptr<HtmlNode> parse(const QString &html)
    {
        static const QStringList voids{"meta", "img", "br", "link", "!doctype"};
        auto root = std::make_shared<HtmlNode>();
        // Bare pointers are enough here: root is held above, and every other open element is owned
        // by its parent's children.
        QList<HtmlNode *> open{root.get()};
        qsizetype i = 0;
        while (i < html.size()) {
            if (html[i] != '<') {
                const qsizetype next = html.indexOf('<', i);
                const qsizetype end = next < 0 ? html.size() : next;
                auto textNode = std::make_shared<HtmlNode>();
                textNode->text = decode(html.mid(i, end - i));
                open.last()->children.append(textNode);
                i = end;
                continue;
            }
            const qsizetype close = html.indexOf('>', i);
            const QString inside = html.mid(i + 1, close - i - 1);
            i = close + 1;
            if (inside.startsWith('/')) {
                // The closing name is not compared with the open element, so the markup has to be
                // properly nested.
                open.removeLast();
                continue;
            }
            auto node = std::make_shared<HtmlNode>();
            qsizetype p = 0;
            while (p < inside.size() && !inside[p].isSpace())
                ++p;
            node->tag = inside.left(p).toLower();
            while (p < inside.size()) {
                while (p < inside.size() && inside[p].isSpace())
                    ++p;
                // Attributes must have the form name="value", as eq + 2 steps over the equals sign
                // and the opening quote. When no equals sign is left, as in "!doctype html", the
                // loop ends.
                const qsizetype eq = inside.indexOf('=', p);
                if (eq < 0)
                    break;
                const QString name = inside.mid(p, eq - p);
                const qsizetype valueEnd = inside.indexOf('"', eq + 2);
                node->attrs.insert(name, decode(inside.mid(eq + 2, valueEnd - eq - 2)));
                p = valueEnd + 1;
            }
            open.last()->children.append(node);
            // The content is taken in one piece up to the closing tag, so a < inside it starts no
            // element. References are decoded in a title but kept as written in a style. The 3
            // added below counts "</" and ">": for title, 5 + 3 = 8 characters.
            if (node->tag == "style" || node->tag == "title") {
                const qsizetype end = html.indexOf("</" + node->tag + ">", i);
                node->text = node->tag == "title" ? decode(html.mid(i, end - i)) : html.mid(i, end - i);
                i = end + node->tag.size() + 3;
            } else if (!voids.contains(node->tag)) {
                open.append(node.get());
            }
        }
        return root;
    }
};
