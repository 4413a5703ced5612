#pragma once
// The named parameters of a statement, in order of first use; names compare without case.
// A parameter that was never given a value is unassigned and binds NULL.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class TDbParams
{
public:
    struct TParam
    {
        QString Name;
        QVariant Value;
    };

    // The list becomes exactly these names; a name that stays keeps its value.
    void SetNames(const QStringList &Names);
    int Count() const { return int(m_params.size()); }
    const TParam &At(int Index) const { return m_params[size_t(Index)]; }
    int IndexOf(QStringView Name) const;
    bool Contains(QStringView Name) const { return IndexOf(Name) >= 0; }
    // Throws EDatabaseError "Parameter <name> Not Found.".
    void SetValue(QStringView Name, const QVariant &Value);
    QVariant Value(QStringView Name) const; // unassigned for an unknown name
    void Clear() { m_params.clear(); }

private:
    std::vector<TParam> m_params;
};
