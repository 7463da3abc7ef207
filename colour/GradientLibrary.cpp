#include "colour/GradientLibrary.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include <cmath>

namespace {

QString libraryText(const char* text)
{
    return QCoreApplication::translate("GradientLibrary", text);
}

// Bounds for what a file may make the library hold.
constexpr int MaxGradients = 10000;
constexpr int MaxStopsPerGradient = 1024;

QString colourText(const RGBData& colour)
{
    return QStringLiteral("#%1").arg(colour.toArgb(), 8, 16, QLatin1Char('0'));
}

bool parseColour(QStringView text, RGBData& colour)
{
    if (text.size() != 9 || !text.startsWith(u'#'))
        return false;
    bool ok = false;
    const quint32 argb = text.mid(1).toUInt(&ok, 16);
    if (ok)
        colour = RGBData::fromArgb(argb);
    return ok;
}

} // namespace

GradientLibrary* GradientLibrary::instance()
{
    static GradientLibrary* library = [] {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        auto* l = new GradientLibrary(QDir(base).filePath(QStringLiteral("gradients")));
        l->load();
        return l;
    }();
    return library;
}

GradientLibrary::GradientLibrary(const QString& folder, QObject* parent)
    : QStandardItemModel(parent)
    , m_folder(folder)
{
}

GradientLibrary::~GradientLibrary() = default;

bool GradientLibrary::setFolder(const QString& folder)
{
    m_folder = folder;
    return load();
}

QString GradientLibrary::filePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(FileName));
}

void GradientLibrary::addUserGradient(const Gradient::Stops& stops, const QString& name)
{
    Gradient gradient;
    gradient.setName(name);
    gradient.setStops(stops);
    auto* item = new QStandardItem(name);
    item->setEditable(false);
    item->setData(QVariant::fromValue(gradient), Qt::UserRole);
    appendRow(item);
}

Gradient GradientLibrary::gradientAt(int row) const
{
    return index(row, 0).data(Qt::UserRole).value<Gradient>();
}

bool GradientLibrary::load()
{
    clear();
    m_lastError.clear();
    m_unreadableFile = false;
    QFile file(filePath());
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = file.errorString();
        m_unreadableFile = true;
        return false;
    }

    struct Entry {
        QString name;
        Gradient::Stops stops;
    };
    std::vector<Entry> entries;
    QXmlStreamReader xml(&file);
    const auto fail = [&](const QString& why) {
        m_lastError = libraryText("The gradient library \"%1\" is damaged: %2").arg(file.fileName(), why);
        m_unreadableFile = true;
        return false;
    };
    if (!xml.readNextStartElement() || xml.name() != u"GradientLibrary")
        return fail(libraryText("it is not a gradient library"));
    while (xml.readNextStartElement()) {
        if (xml.name() != u"Gradient") {
            xml.skipCurrentElement();
            continue;
        }
        if (entries.size() >= std::size_t(MaxGradients))
            return fail(libraryText("too many gradients"));
        Entry entry;
        entry.name = xml.attributes().value(QLatin1String("name")).toString();
        while (xml.readNextStartElement()) {
            if (xml.name() != u"Stop") {
                xml.skipCurrentElement();
                continue;
            }
            bool ok = false;
            const double position = xml.attributes().value(QLatin1String("position")).toDouble(&ok);
            RGBData colour;
            if (!ok || !std::isfinite(position) || position < 0.0 || position > 1.0
                || !parseColour(xml.attributes().value(QLatin1String("colour")), colour))
                return fail(libraryText("a stop is not valid"));
            if (entry.stops.size() >= std::size_t(MaxStopsPerGradient))
                return fail(libraryText("a gradient has too many stops"));
            entry.stops.insert(GradientStop{position, colour});
            xml.skipCurrentElement();
        }
        entries.push_back(std::move(entry));
    }
    if (xml.hasError())
        return fail(xml.errorString());
    for (const Entry& entry : entries)
        addUserGradient(entry.stops, entry.name);
    return true;
}

bool GradientLibrary::save()
{
    m_lastError.clear();
    if (!QDir().mkpath(m_folder)) {
        m_lastError = libraryText("The folder \"%1\" cannot be created.").arg(m_folder);
        return false;
    }
    const QString path = filePath();
    if (m_unreadableFile && QFile::exists(path)) {
        // Keep what could not be read for the user instead of writing over it.
        const QString aside = path + QStringLiteral(".unreadable");
        QFile::remove(aside);
        if (!QFile::rename(path, aside)) {
            m_lastError = libraryText("The damaged gradient library \"%1\" cannot be moved aside.").arg(path);
            return false;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = file.errorString();
        return false;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("GradientLibrary"));
    for (int row = 0; row < rowCount(); ++row) {
        const Gradient gradient = gradientAt(row);
        xml.writeStartElement(QStringLiteral("Gradient"));
        xml.writeAttribute(QStringLiteral("name"), gradient.getName());
        for (const GradientStop& stop : gradient.getStops()) {
            xml.writeStartElement(QStringLiteral("Stop"));
            xml.writeAttribute(QStringLiteral("position"), QString::number(stop.position, 'g', 17));
            xml.writeAttribute(QStringLiteral("colour"), colourText(stop.colour));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError() || !file.commit()) {
        m_lastError = file.errorString();
        return false;
    }
    m_unreadableFile = false;
    return true;
}
