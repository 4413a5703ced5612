#pragma once
// TTableFilter: the row filter of a table, compiled from an expression over its columns.
//
//   expression  = term { OR term }          term = factor { AND factor }
//   factor      = NOT factor | "(" expression ")" | operand ( compare operand | IS [NOT] NULL )
//   compare     = "=" | "<>" | "<" | ">" | "<=" | ">="
//   operand     = 'text' ('' for a quote) | number | column | [column] | :NAME | ':NAME'
//
// Keywords and column names ignore case. A parameter (":NAME", bare or as the whole of a quoted
// text, names with exact case) is bound to a value when the filter is evaluated: values are
// never spliced into the text, so a value holding quotes or keywords is only ever a value.
// Texts compare whole and without case; when either side is a number (a number literal or a
// numeric value) and the other reads as one, they compare as numbers. A comparison with null is
// false.
//
// A text that does not parse raises EFilterError: the reason and the position (from 1).
#include "Exception.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class EFilterError : public Exception
{
public:
    using Exception::Exception;
};

class TTableFilter
{
public:
    TTableFilter(const QString &Text, const QStringList &Columns);
    ~TTableFilter();
    TTableFilter(TTableFilter &&) noexcept;
    TTableFilter &operator=(TTableFilter &&) noexcept;

    // The parameter names the text uses, in order of first use.
    const QStringList &ParamNames() const;
    // Whether a row (values in column order) passes with these parameter values (a name missing
    // from Params is null).
    bool Matches(const std::vector<QVariant> &Row, const QHash<QString, QVariant> &Params) const;

    struct TNode;

private:
    std::unique_ptr<TNode> FRoot;
    QStringList FParamNames;
};
