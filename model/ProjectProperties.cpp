#include "model/ProjectProperties.h"

#include "model/StreamSupport.h"
#include "model/UserObjectId.h"
#include "nimbet_core/ScrambledFile.h"

#include <QtCore/QRandomGenerator>

MODEL_REGISTER_CLASS(ProjectProperties)
MODEL_REGISTER_CLASS(ProjectProvenance)
MODEL_REGISTER_RECORD(ProvenanceRecord)

void ProjectProperties::setUserName(const QString& name)
{
    m_userName = singleLineName(name);
}

void ProjectProperties::setAuthor(const QString& name)
{
    m_author = singleLineName(name);
}

void ProjectProperties::setDescription(const QString& userName, const QString& author, const QString& notes)
{
    setUserName(userName);
    setAuthor(author);
    m_notes = notes;
}

QList<Archive::ObjectId> ProjectProperties::backgroundIds() const
{
    QList<Archive::ObjectId> ids;
    for (quint32 id : m_layoutProperties.backgroundElements)
        ids.append(Archive::ObjectId(id));
    return ids;
}

void ProjectProperties::appendBackgroundId(Archive::ObjectId id)
{
    m_layoutProperties.backgroundElements.push_back(quint32(id));
}

QString ProjectProperties::getSecurePassword() const
{
    if (m_securePassword.isEmpty())
        return {};
    QByteArray plain(m_securePassword.size(), Qt::Uninitialized);
    quint32 state = m_securePasswordKey; // a copy: the stored key stays as it is
    unscrambleBytes(m_securePassword.size(), reinterpret_cast<const unsigned char*>(m_securePassword.constData()),
                    reinterpret_cast<unsigned char*>(plain.data()), &state);
    return QString::fromUtf8(plain);
}

void ProjectProperties::setSecurePassword(const QString& password)
{
    if (password.isEmpty()) {
        m_securePassword.clear();
        return;
    }
    // A key of 0 would leave the first byte of the password in clear.
    while (m_securePasswordKey == 0)
        m_securePasswordKey = QRandomGenerator::system()->generate();
    const QByteArray plain = password.toUtf8();
    QByteArray scrambled(plain.size(), Qt::Uninitialized);
    quint32 state = m_securePasswordKey;
    scrambleBytes(plain.size(), reinterpret_cast<const unsigned char*>(plain.constData()),
                  reinterpret_cast<unsigned char*>(scrambled.data()), &state);
    m_securePassword = scrambled;
}

void ProjectProperties::write(OutStream& out) const
{
    out << m_fileName << m_securePasswordKey << m_userName << m_author << m_notes;
    out << m_resourceTypeMask << m_resourceUpdateChoice;
    Model::writeRecord(out, m_location);
    Model::writeRecord(out, m_locale);
    out << m_networkPrimaryId << m_paradigmProcessorIPAddress << m_simulationAudioEnabled << m_overridePriority;
    out << m_textSlotTimeFormat << m_textSlotDateFormat << m_planSelectedColour << m_planAccentColour;
    out << m_newProjectSetting << m_userApiVersion;
    out << m_cloudProviderOrigin << m_cloudProviderApiDomain << m_cloudSiteName << m_cloudSiteId;
    out << m_securePassword;
    Model::writeRecord(out, m_layoutProperties);
}

void ProjectProperties::read(InStream& in)
{
    const quint16 version = in.version();
    in >> m_fileName;
    if (version >= 654)
        in >> m_securePasswordKey;
    in >> m_userName >> m_author >> m_notes;

    bool framedLocation = false;
    if (version >= 80) {
        in >> m_resourceTypeMask;
        bool updateChoice = true;
        if (version <= 693) {
            if (m_resourceTypeMask == 255)
                m_resourceTypeMask = 0xFFFF;
            m_resourceTypeMask |= AlwaysSetResourceType;
            updateChoice = version >= 120;
        } else if (version <= 713) {
            m_resourceTypeMask |= AlwaysSetResourceType;
        }
        if (updateChoice) {
            in >> m_resourceUpdateChoice;
            framedLocation = version >= 406;
        }
    }
    if (framedLocation) {
        Model::readRecord(in, m_location);
        Model::readRecord(in, m_locale);
    } else {
        LocationData::readGeoCoord(in, m_location.latitude);
        LocationData::readGeoCoord(in, m_location.longitude);
        if (version <= 34)
            m_location.longitude.flag = m_location.longitude.flag == 0 ? 1 : 0;
        in >> m_location.utcOffset >> m_location.name;
        LocationData::readDstRule(in, m_location.dstStart);
        LocationData::readDstRule(in, m_location.dstEnd);
        in >> m_location.dstEnabled;
        m_locale = LocaleData();
    }

    in >> m_networkPrimaryId >> m_paradigmProcessorIPAddress;
    if (version >= 190)
        in >> m_simulationAudioEnabled;
    if (version >= 22)
        in >> m_overridePriority;
    in >> m_textSlotTimeFormat >> m_textSlotDateFormat >> m_planSelectedColour >> m_planAccentColour;
    if (version >= 300)
        in >> m_newProjectSetting;
    if (version >= 100) {
        in >> m_userApiVersion;
        if (version >= 271)
            in >> m_cloudProviderOrigin >> m_cloudProviderApiDomain;
        if (version >= 261)
            in >> m_cloudSiteName;
        if (version >= 259) {
            in >> m_cloudSiteId;
            if (version >= 654)
                in >> m_securePassword;
        }
    }
    Model::readRecord(in, m_layoutProperties);
}

bool operator==(const ProjectProperties& a, const ProjectProperties& b)
{
    return a.m_fileName == b.m_fileName && a.m_securePasswordKey == b.m_securePasswordKey
           && a.m_userName == b.m_userName && a.m_author == b.m_author && a.m_notes == b.m_notes
           && a.m_resourceTypeMask == b.m_resourceTypeMask && a.m_resourceUpdateChoice == b.m_resourceUpdateChoice
           && a.m_location == b.m_location && a.m_locale == b.m_locale
           && a.m_networkPrimaryId == b.m_networkPrimaryId
           && a.m_paradigmProcessorIPAddress == b.m_paradigmProcessorIPAddress
           && a.m_simulationAudioEnabled == b.m_simulationAudioEnabled
           && a.m_overridePriority == b.m_overridePriority && a.m_textSlotTimeFormat == b.m_textSlotTimeFormat
           && a.m_textSlotDateFormat == b.m_textSlotDateFormat && a.m_planSelectedColour == b.m_planSelectedColour
           && a.m_planAccentColour == b.m_planAccentColour && a.m_newProjectSetting == b.m_newProjectSetting
           && a.m_userApiVersion == b.m_userApiVersion && a.m_cloudProviderOrigin == b.m_cloudProviderOrigin
           && a.m_cloudProviderApiDomain == b.m_cloudProviderApiDomain && a.m_cloudSiteName == b.m_cloudSiteName
           && a.m_cloudSiteId == b.m_cloudSiteId && a.m_securePassword == b.m_securePassword
           && a.m_layoutProperties == b.m_layoutProperties;
}

// ---- Provenance ----

void ProvenanceRecord::read(InStream& in)
{
    QByteArray version;
    in >> version >> buildRevision >> streamerVersion >> platform;
    softwareVersion = SoftwareVersion::versionFromByteArray(version);
}

void ProvenanceRecord::write(OutStream& out) const
{
    out << SoftwareVersion::byteArrayFromVersion(softwareVersion) << buildRevision << streamerVersion << platform;
}

void ProjectProvenance::addRevision(const ProvenanceRecord& record)
{
    const quint32 number = getLatestRevision() + 1;
    if (!m_revisions.empty() && m_revisions.rbegin()->second == record)
        m_revisions.erase(std::prev(m_revisions.end()));
    m_revisions.emplace(number, record);
}

quint32 ProjectProvenance::getLatestRevision() const
{
    return m_revisions.empty() ? 0 : m_revisions.rbegin()->first;
}

void ProjectProvenance::read(InStream& in)
{
    m_revisions.clear();
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        quint32 number = 0;
        ProvenanceRecord record;
        i >> number;
        Model::readRecord(i, record);
        m_revisions.emplace(number, std::move(record));
    });
}

void ProjectProvenance::write(OutStream& out) const
{
    Model::writeMap(out, m_revisions);
}
