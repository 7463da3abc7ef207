#include "widgets/style/BrevixPalette.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

const QHash<QString, QPalette::ColorRole>& paletteRoleNames()
{
    static const QHash<QString, QPalette::ColorRole> names{
        {QStringLiteral("Window"), QPalette::Window},
        {QStringLiteral("WindowText"), QPalette::WindowText},
        {QStringLiteral("Base"), QPalette::Base},
        {QStringLiteral("AlternateBase"), QPalette::AlternateBase},
        {QStringLiteral("ToolTipBase"), QPalette::ToolTipBase},
        {QStringLiteral("ToolTipText"), QPalette::ToolTipText},
        {QStringLiteral("PlaceholderText"), QPalette::PlaceholderText},
        {QStringLiteral("Text"), QPalette::Text},
        {QStringLiteral("Button"), QPalette::Button},
        {QStringLiteral("ButtonText"), QPalette::ButtonText},
        {QStringLiteral("BrightText"), QPalette::BrightText},
        {QStringLiteral("Light"), QPalette::Light},
        {QStringLiteral("Midlight"), QPalette::Midlight},
        {QStringLiteral("Dark"), QPalette::Dark},
        {QStringLiteral("Mid"), QPalette::Mid},
        {QStringLiteral("Shadow"), QPalette::Shadow},
        {QStringLiteral("Highlight"), QPalette::Highlight},
        {QStringLiteral("HighlightedText"), QPalette::HighlightedText},
        {QStringLiteral("Link"), QPalette::Link},
        {QStringLiteral("LinkVisited"), QPalette::LinkVisited},
    };
    return names;
}

int BrevixPalette::claimRole(const QString&, const QColor&, QPalette::ColorGroup) const
{
    return -1;
}

void BrevixPalette::applyClaimed(int, const QColor&, QPalette::ColorGroup) {}

namespace {

QColor resolveColour(const QString& field, const QHash<QString, QColor>& named)
{
    const auto found = named.constFind(field);
    if (found != named.constEnd())
        return *found;
    return QColor::fromString(field);
}

} // namespace

void BrevixPalette::applyRoleRow(const QStringList& fields, const QHash<QString, QColor>& named)
{
    if (fields.size() < 2)
        return;
    const QColor all = resolveColour(fields.at(1), named);
    if (all.isValid())
        setRoleColour(fields.at(0), all, AllGroups);
    if (fields.size() > 2) {
        const QColor disabled = resolveColour(fields.at(2), named);
        if (disabled.isValid())
            setRoleColour(fields.at(0), disabled, QPalette::Disabled);
    }
}

void BrevixPalette::setRoleColour(const QString& name, const QColor& colour, QPalette::ColorGroup group)
{
    const int claimed = claimRole(name, colour, group);
    if (claimed >= 0) {
        if (group == AllGroups) {
            for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                applyClaimed(claimed, colour, g);
        } else {
            applyClaimed(claimed, colour, group);
        }
        return;
    }
    const auto role = paletteRoleNames().constFind(name);
    if (role == paletteRoleNames().constEnd())
        return;
    if (group == AllGroups) {
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            m_palette.setBrush(g, *role, QBrush(colour));
    } else {
        m_palette.setBrush(group, *role, QBrush(colour));
    }
}

QStringList BrevixPalette::splitLine(const QString& line)
{
    static const QRegularExpression separator(QStringLiteral(",\\s"));
    return line.split(separator, Qt::SkipEmptyParts);
}

void BrevixPalette::read(QIODevice& device)
{
    QHash<QString, QColor> named;
    QTextStream in(&device);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList fields = splitLine(line);
        if (fields.isEmpty())
            continue;
        if (line.startsWith(u'#')) {
            if (fields.size() < 2 || named.contains(fields.at(1)))
                continue;
            const QColor colour = QColor::fromString(fields.at(0));
            if (colour.isValid())
                named.insert(fields.at(1), colour);
            continue;
        }
        applyRoleRow(fields, named);
    }
}

bool BrevixPalette::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    read(file);
    return true;
}

void readThemePalette(QPalette& palette)
{
    BrevixPalette reader;
    reader.palette() = palette;
    if (reader.readFile(QStringLiteral("vlmr:/theme/palette.csv")))
        palette = reader.palette();
}
