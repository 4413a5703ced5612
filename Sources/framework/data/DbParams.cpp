/*
 * Keeps a statement's parameters in a short list searched linearly without case, and carries their
 * values over when the list of names changes.
 */
#include "DbParams.h"
#include "DbError.h"

void TDbParams::SetNames(const QStringList &Names)
{
    std::vector<TParam> next;
    next.reserve(size_t(Names.size()));
    for (const QString &name : Names) {
        // Searched in the old list, which stays whole until the move below; a name that is new
        // here starts unassigned.
        const int old = IndexOf(name);
        next.push_back({name, old >= 0 ? m_params[size_t(old)].Value : QVariant()});
    }
    m_params = std::move(next);
}

int TDbParams::IndexOf(QStringView Name) const
{
    for (size_t i = 0; i < m_params.size(); ++i)
        if (QStringView(m_params[i].Name).compare(Name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TDbParams::SetValue(QStringView Name, const QVariant &Value)
{
    const int i = IndexOf(Name);
    if (i < 0)
        throw EDatabaseError(QStringLiteral("Parameter %1 Not Found.").arg(Name));
    m_params[size_t(i)].Value = Value;
}

QVariant TDbParams::Value(QStringView Name) const
{
    const int i = IndexOf(Name);
    return i < 0 ? QVariant() : m_params[size_t(i)].Value;
}
