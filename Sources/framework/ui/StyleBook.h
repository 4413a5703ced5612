#pragma once
// Styles: named trees of parts that a styled control shows beneath its own children. A style
// book is a table of style names (compared without regard to case) and the factories that build
// them; the default book holds the styles the system's controls look up. Parts are found by
// their StyleName ("background", "text", "extext").
#include "Component.h"
#include <QHash>
#include <QStringList>
#include <functional>

class TControl;

class TStyleBook : public TComponent
{
    Q_OBJECT
public:
    using TStyleFactory = std::function<TControl *()>;

    explicit TStyleBook(TComponent *AOwner = nullptr);

    // Adds or replaces a style.
    void AddStyle(const QString &Name, TStyleFactory Factory);
    bool HasStyle(const QString &Name) const;
    QStringList StyleNames() const;
    // A new tree of the style's parts, owned by nobody; nullptr for an unknown name.
    TControl *CreateStyle(const QString &Name) const;

    // The book styled controls use: the built-in styles. Filled on first use; call it once on
    // the UI thread before worker threads start (it is read-only afterwards).
    static TStyleBook *Default();

private:
    QStringList m_names;
    QHash<QString, TStyleFactory> m_styles;
};
