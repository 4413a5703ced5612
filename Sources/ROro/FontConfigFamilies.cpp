/*
 * Asks fontconfig which families stand in for a named one, and which families have a given
 * character when that one is asked for. Both public calls take the lock, build a substituted
 * pattern and read family names back through AppendOnce; a missing configuration or failed
 * allocation gives an empty list. They share one configuration, while patterns, character sets and
 * sorted lists are made and destroyed within the call.
 */
#include "FontConfigFamilies.h"
#include <fontconfig/fontconfig.h>
#include <mutex>

namespace {
// Held for the whole of both public calls, since they work on the same FcConfig.
std::mutex g_lock;

// The configuration, loaded once; nullptr when it cannot be.
FcConfig *Config()
{
    // The initialiser runs once, so a failed load stays null and is not retried.
    static FcConfig *config = FcInitLoadConfigAndFonts();
    return config;
}

bool IsGeneric(const QString &AFamily)
{
    static const QStringList generic{QStringLiteral("sans-serif"), QStringLiteral("serif"), QStringLiteral("monospace"),
                                     QStringLiteral("cursive"), QStringLiteral("fantasy"), QStringLiteral("system-ui"),
                                     QStringLiteral("emoji"), QStringLiteral("math")};
    return generic.contains(AFamily, Qt::CaseInsensitive);
}

// Compares without case: after "Abc", "ABC" adds nothing, and the first spelling is the one kept.
void AppendOnce(QStringList &AList, const QString &AFamily)
{
    if (!AFamily.isEmpty() && !IsGeneric(AFamily) && !AList.contains(AFamily, Qt::CaseInsensitive))
        AList << AFamily;
}

// A pattern asking for the family, with the configuration's substitutions applied.
FcPattern *Pattern(FcConfig *AConfig, const QString &AFamily, FcCharSet *ACharSet)
{
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return nullptr;
    const QByteArray family = AFamily.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    if (ACharSet)
        FcPatternAddCharSet(pattern, FC_CHARSET, ACharSet);
    // Configuration rules come first, then defaults for what they left unset; FcFontSort expects
    // both done.
    FcConfigSubstitute(AConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}
} // namespace

QStringList FontConfigSubstitutes(const QString &AFamily)
{
    const std::lock_guard lock(g_lock);
    FcConfig *config = Config();
    QStringList result;
    if (!config)
        return result;
    FcPattern *pattern = Pattern(config, AFamily, nullptr);
    if (!pattern)
        return result;
    FcChar8 *name = nullptr;
    // Substitution adds its families to the same property, so the index walks them in order. The
    // name points into the pattern and is converted before the pattern is destroyed.
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        AppendOnce(result, QString::fromUtf8(reinterpret_cast<const char *>(name)));
    FcPatternDestroy(pattern);
    return result;
}

QStringList FontConfigFamiliesWith(const QString &AFamily, char32_t ACode)
{
    const std::lock_guard lock(g_lock);
    FcConfig *config = Config();
    QStringList result;
    if (!config)
        return result;
    FcCharSet *wanted = FcCharSetCreate();
    if (!wanted)
        return result;
    FcCharSetAddChar(wanted, FcChar32(ACode));
    FcPattern *pattern = Pattern(config, AFamily, wanted);
    // The pattern holds its own reference to the set, so ours is dropped whether or not a pattern
    // was made.
    FcCharSetDestroy(wanted);
    if (!pattern)
        return result;
    FcResult status = FcResultNoMatch;
    if (FcFontSet *sorted = FcFontSort(config, pattern, FcFalse, nullptr, &status)) {
        for (int i = 0; i < sorted->nfont; ++i) {
            FcCharSet *chars = nullptr;
            // Sorting ranks faces but does not filter them, so those without the character are
            // skipped here.
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
                !FcCharSetHasChar(chars, FcChar32(ACode)))
                continue;
            FcChar8 *name = nullptr;
            if (FcPatternGetString(sorted->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
                AppendOnce(result, QString::fromUtf8(reinterpret_cast<const char *>(name)));
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return result;
}
