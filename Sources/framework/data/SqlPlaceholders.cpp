/*
 * Reads SQL just closely enough to find its :name placeholders, the one table a simple SELECT
 * reads, and whether a statement may return rows. ScanSqlPlaceholders walks the text directly and
 * copies all but the placeholders unchanged. The other two search a flat token list from
 * SqlTokens, in which the parenthesis depth separates the outer statement from its subqueries.
 * There is no grammar behind it: in unclear cases SqlSingleTable answers an empty string and
 * SqlMayReturnRows answers true.
 */
#include "SqlPlaceholders.h"

namespace {

bool IsNameStart(QChar c)
{
    // A digit cannot start a name, so the slice a[1:2] keeps its colon.
    return c == u'_' || (c.unicode() < 128 && c.isLetter());
}

bool IsNameChar(QChar c)
{
    return c == u'_' || (c.unicode() < 128 && c.isLetterOrNumber());
}

// The end of a quoted run that starts at From (the opening quote); a doubled quote stays inside.
qsizetype SkipQuoted(const QString &s, qsizetype From, QChar Quote)
{
    qsizetype i = From + 1;
    while (i < s.size()) {
        if (s[i] == Quote) {
            // In 'it''s' the pair at 3 and 4 is stepped over and the quote at 6 ends the run,
            // giving 7. An unclosed quote takes the rest of the text.
            if (i + 1 < s.size() && s[i + 1] == Quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

// A dollar-quote tag at From ("$$" or "$tag$"), or an empty view.
QStringView DollarTag(const QString &s, qsizetype From)
{
    qsizetype i = From + 1;
    if (i < s.size() && s[i].isDigit())
        return {}; // $1: a positional parameter
    while (i < s.size() && IsNameChar(s[i]))
        ++i;
    if (i < s.size() && s[i] == u'$')
        return QStringView(s).mid(From, i - From + 1);
    return {};
}

} // namespace

TSqlStatement ScanSqlPlaceholders(const QString &Sql)
{
    TSqlStatement out;
    out.Sql.reserve(Sql.size());
    const qsizetype n = Sql.size();
    qsizetype i = 0;
    // Also moves i, so each branch must pass an end beyond i or the loop would stand still.
    auto copyTo = [&](qsizetype end) {
        out.Sql += QStringView(Sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = Sql[i];
        const QChar next = i + 1 < n ? Sql[i + 1] : QChar();
        if (c == u'\'' || c == u'"' || c == u'`') {
            copyTo(SkipQuoted(Sql, i, c));
        } else if (c == u'-' && next == u'-') {
            qsizetype end = Sql.indexOf(u'\n', i);
            copyTo(end < 0 ? n : end);
        } else if (c == u'/' && next == u'*') {
            // Searching from i + 2 keeps the star that opens the comment from also closing it when
            // a slash follows directly.
            qsizetype end = Sql.indexOf(u"*/", i + 2);
            copyTo(end < 0 ? n : end + 2);
        } else if (c == u'$' && !(i > 0 && IsNameChar(Sql[i - 1]))) {
            // A $ right after a name character belongs to the name, as in a$b. Otherwise $$ or
            // $tag$ opens a text that runs to the same tag, and a :name inside it is left alone.
            const QStringView tag = DollarTag(Sql, i);
            if (tag.isEmpty()) {
                copyTo(i + 1);
            } else {
                qsizetype end = Sql.indexOf(tag, i + tag.size());
                copyTo(end < 0 ? n : end + tag.size());
            }
        } else if (c == u':' && next == u':') {
            // a cast: both colons and the type name stay
            qsizetype end = i + 2;
            // If only one colon were copied, x::int would yield a placeholder named int.
            while (end < n && Sql[end] == u':')
                ++end;
            copyTo(end);
        } else if (c == u':' && IsNameStart(next)) {
            qsizetype end = i + 1;
            while (end < n && IsNameChar(Sql[end]))
                ++end;
            const QString name = Sql.mid(i + 1, end - i - 1);
            // Each use adds a ? and an occurrence, while Names keeps the first spelling only: :a +
            // :B + :A becomes ? + ? + ?, with occurrences a, B, A and names a, B.
            out.Occurrences << name;
            bool known = false;
            for (const QString &seen : std::as_const(out.Names))
                if (seen.compare(name, Qt::CaseInsensitive) == 0) {
                    known = true;
                    break;
                }
            if (!known)
                out.Names << name;
            out.Sql += u'?';
            i = end;
        } else {
            // plain text up to the next character that may start something
            qsizetype end = i + 1;
            while (end < n) {
                const QChar d = Sql[end];
                if (d == u'\'' || d == u'"' || d == u'`' || d == u'-' || d == u'/' || d == u'$' || d == u':')
                    break;
                ++end;
            }
            copyTo(end);
        }
    }
    return out;
}

namespace {

struct TSqlToken
{
    QString Text;  // a word upper-cased unless quoted; a quoted name as written
    bool Word = false;
    int Depth = 0; // parentheses around it
    QString Raw;   // as written
};

// An opening parenthesis gets the depth outside it, the closing one the depth inside: the tokens
// of (a) have 0, 1 and 1. Comments leave no token, and a stray closing parenthesis keeps the depth
// at 0.
std::vector<TSqlToken> SqlTokens(const QString &Sql)
{
    std::vector<TSqlToken> tokens;
    const qsizetype n = Sql.size();
    qsizetype i = 0;
    int depth = 0;
    while (i < n) {
        const QChar c = Sql[i];
        const QChar next = i + 1 < n ? Sql[i + 1] : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'') {
            i = SkipQuoted(Sql, i, c);
            // Only a marker stands for a literal, so a keyword inside it is never matched.
            tokens.push_back({QStringLiteral("'"), false, depth, {}});
        } else if (c == u'"' || c == u'`' || c == u'[') {
            const qsizetype end = c == u'[' ? std::min(n, Sql.indexOf(u']', i) < 0 ? n : Sql.indexOf(u']', i) + 1)
                                            : SkipQuoted(Sql, i, c);
            // The quotes stay in Text, so a column named "from" is not taken for the keyword.
            tokens.push_back({Sql.mid(i, end - i), true, depth, Sql.mid(i, end - i)});
            i = end;
        } else if (c == u'-' && next == u'-') {
            const qsizetype end = Sql.indexOf(u'\n', i);
            i = end < 0 ? n : end;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = Sql.indexOf(u"*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else if (IsNameChar(c) || c == u'$' || c == u'#' || c == u'@') {
            qsizetype end = i + 1;
            while (end < n && (IsNameChar(Sql[end]) || Sql[end] == u'$' || Sql[end] == u'#' || Sql[end] == u'@'))
                ++end;
            tokens.push_back({Sql.mid(i, end - i).toUpper(), true, depth, Sql.mid(i, end - i)});
            i = end;
        } else {
            if (c == u'(')
                ++depth;
            tokens.push_back({QString(c), false, c == u'(' ? depth - 1 : depth, QString(c)});
            if (c == u')')
                depth = std::max(0, depth - 1);
            ++i;
        }
    }
    return tokens;
}

bool IsWord(const TSqlToken &t, const char *Word)
{
    return t.Word && t.Text == QLatin1String(Word);
}

} // namespace

// Gives the table as written, with its quotes and schema: SELECT a FROM s.t x WHERE b = 1 gives
// s.t.
QString SqlSingleTable(const QString &Sql)
{
    const std::vector<TSqlToken> tokens = SqlTokens(Sql);
    if (tokens.empty() || !IsWord(tokens[0], "SELECT"))
        return {};
    if (tokens.size() > 1 && (IsWord(tokens[1], "DISTINCT") || IsWord(tokens[1], "TOP")))
        return {};
    static const char *const refused[] = {"JOIN", "UNION", "INTERSECT", "EXCEPT", "MINUS", "GROUP", "HAVING", "INTO", "WITH"};
    size_t from = 0;
    for (size_t i = 1; i < tokens.size(); ++i) {
        // Skips subqueries and calls: in SELECT EXTRACT(YEAR FROM d) FROM t the second FROM
        // counts. The scan goes on past it, since a later UNION or GROUP must still refuse the
        // statement.
        if (tokens[i].Depth != 0)
            continue;
        for (const char *word : refused)
            if (IsWord(tokens[i], word))
                return {};
        if (!from && IsWord(tokens[i], "FROM"))
            from = i;
    }
    if (!from || from + 1 >= tokens.size())
        return {};
    // the table: names joined by "."
    size_t i = from + 1;
    if (!tokens[i].Word)
        return {};
    QString table;
    for (;;) {
        if (i >= tokens.size() || !tokens[i].Word)
            return {};
        table += tokens[i].Raw;
        ++i;
        if (i < tokens.size() && tokens[i].Text == u"." && !tokens[i].Word) {
            table += u'.';
            ++i;
            continue;
        }
        break;
    }
    // an optional alias
    static const char *const ends[] = {"WHERE", "ORDER", "LIMIT", "OFFSET", "FETCH", "FOR", "ROWS"};
    auto isEnd = [&](const TSqlToken &t) {
        for (const char *word : ends)
            if (IsWord(t, word))
                return true;
        return t.Text == u";" && !t.Word;
    };
    if (i < tokens.size() && IsWord(tokens[i], "AS"))
        ++i;
    if (i < tokens.size() && tokens[i].Word && !isEnd(tokens[i]))
        ++i; // alias
    // The comma of FROM a, b or the parenthesis of a function call ends here, so neither counts as
    // a single table.
    if (i < tokens.size() && !isEnd(tokens[i]))
        return {};
    return table;
}

// False needs proof: the statement's verb must be one of the listed changes with no RETURNING
// after it. An unlisted verb such as EXEC, or no word at all, gives true.
bool SqlMayReturnRows(const QString &Sql)
{
    const std::vector<TSqlToken> tokens = SqlTokens(Sql);
    static const char *const changes[] = {"INSERT", "UPDATE", "DELETE", "MERGE",  "REPLACE", "UPSERT", "CREATE",
                                          "ALTER",  "DROP",   "TRUNCATE", "GRANT", "REVOKE", "COMMENT", "RENAME"};
    auto changesData = [&](const TSqlToken &t) {
        for (const char *word : changes)
            if (IsWord(t, word))
                return true;
        return false;
    };
    // the statement's own verb: the first word, or after a WITH list the first word outside it
    // that starts a statement
    size_t verb = 0;
    while (verb < tokens.size() && !tokens[verb].Word)
        ++verb;
    if (verb >= tokens.size())
        return true;
    if (IsWord(tokens[verb], "WITH")) {
        size_t i = verb + 1;
        // In WITH x AS (DELETE FROM t RETURNING id) SELECT * FROM x the DELETE lies at depth 1, so
        // SELECT is the verb; with a DELETE after the list, that one is.
        for (; i < tokens.size(); ++i)
            if (tokens[i].Depth == 0 && (IsWord(tokens[i], "SELECT") || IsWord(tokens[i], "VALUES") || changesData(tokens[i])))
                break;
        if (i >= tokens.size())
            return true;
        verb = i;
    }
    if (!changesData(tokens[verb]))
        return true;
    for (size_t i = verb + 1; i < tokens.size(); ++i)
        if (IsWord(tokens[i], "RETURNING"))
            return true;
    return false;
}
