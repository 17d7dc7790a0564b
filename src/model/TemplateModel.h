#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vellora::model {

// The content of a token field: a caption, header, footer or watermark template as a
// row of elements, each literal text or a token (its name between figure spaces), as
// documents store it. Edits address positions in units: a token is one unit, a literal
// one UTF-16 code unit per character, so a token is inserted and deleted whole.
class TemplateModel
{
    Q_DECLARE_TR_FUNCTIONS(TemplateModel)
public:
    struct Element
    {
        QString stored; // the element as stored; a token keeps its figure spaces
        bool token = false;
        bool operator==(const Element &) const = default;
    };

    TemplateModel() = default;
    // Reads a stored template; anything but strings (a damaged document) is left out.
    explicit TemplateModel(const QVariant &storedTemplate);

    QStringList stored() const;
    const QList<Element> &elements() const { return m_elements; }
    qsizetype length() const;
    bool isEmpty() const { return m_elements.isEmpty(); }
    // True when the unit at the position is a token.
    bool isTokenAt(qsizetype position) const;

    // Inserts typed or pasted text as literal text; returns the position after it.
    qsizetype insertText(qsizetype position, const QString &text);
    // Inserts the named token, splitting a literal it lands in; returns the position after
    // it, or the position itself when there is no name to insert (nothing changes then).
    qsizetype insertToken(qsizetype position, const QString &name);
    // Inserts elements as they stand (chips copied from a field); returns the position after them.
    qsizetype insertElements(qsizetype position, const QList<Element> &elements);
    // Removes the units in [from, to).
    void remove(qsizetype from, qsizetype to);
    // The elements of the units in [from, to).
    QList<Element> slice(qsizetype from, qsizetype to) const;

    // The neighbouring caret positions: a token is one step, a literal steps by characters
    // as the user sees them.
    qsizetype nextPosition(qsizetype position) const;
    qsizetype previousPosition(qsizetype position) const;

    int tokenCount() const;
    static int tokenCount(const QVariant &storedTemplate);
    // "No tokens", "1 token" or "N tokens".
    static QString tokenCountText(int count);

    // What a chip shows: the name without its figure and thin spaces, translated where a
    // translation exists.
    static QString displayName(const QString &element);

private:
    struct Location
    {
        qsizetype index;  // element index; elements.size() at the end
        qsizetype offset; // units into that element; 0 when at its start
    };
    Location locate(qsizetype position) const;
    qsizetype unitsBefore(qsizetype index) const;
    // Splits the literal at the location so that the position falls between elements;
    // returns the index of the element that begins there.
    qsizetype splitAt(qsizetype position);
    qsizetype insertElementsAt(qsizetype index, const QList<Element> &elements);

    QList<Element> m_elements;
};

} // namespace vellora::model
