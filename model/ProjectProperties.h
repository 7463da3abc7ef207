#pragma once
// The two singleton objects of every project: its properties (descriptive texts, resource
// settings, the site and date formats, network settings, text-slot formats, plan colours, the
// cloud site, the secure sACN password and the defaults of new layouts) and its provenance (which
// software builds saved it).

#include "model/ArchiveTypes.h"
#include "model/Layout.h"
#include "model/LocationData.h"
#include "nimbet_core/SoftwareVersion.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <map>

class ProjectProperties : public Archive::ObjectBase,
                          public ProjectModel::BackgroundList,
                          public ProjectModel::ResourceSettings {
public:
    static constexpr quint32 ArchiveTypeId = 101;

    enum ResourceUpdateChoice : quint32 {};

    // Bit 8 of the resource type mask is always set.
    static constexpr quint32 AlwaysSetResourceType = 0x100;

    const QString& getFileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }
    const QString& getUserName() const { return m_userName; }
    void setUserName(const QString& name);
    const QString& getAuthor() const { return m_author; }
    void setAuthor(const QString& name);
    const QString& getNotes() const { return m_notes; }
    void setNotes(const QString& notes) { m_notes = notes; }
    // New-project defaults: user name and author single-line, the notes as given.
    void setDescription(const QString& userName, const QString& author, const QString& notes);

    quint32 getResourceTypeMask() const { return m_resourceTypeMask; }
    quint32 resourceTypeMask() const override { return m_resourceTypeMask; }
    void setResourceTypeMask(quint32 mask) override { m_resourceTypeMask = mask | AlwaysSetResourceType; }
    quint32 getResourceUpdateChoice() const override { return m_resourceUpdateChoice; }
    void setResourceUpdateChoice(quint32 choice) override { m_resourceUpdateChoice = choice; }

    // The background elements of the default layout settings.
    QList<Archive::ObjectId> backgroundIds() const override;
    void appendBackgroundId(Archive::ObjectId id) override;

    const LocationData& getLocation() const { return m_location; }
    void setLocation(const LocationData& location) { m_location = location; }
    bool isDstEnabled() const { return m_location.dstEnabled; }
    void setDstEnabled(bool on) { m_location.dstEnabled = on; }
    const LocaleData& getLocale() const { return m_locale; }
    void setLocale(const LocaleData& locale) { m_locale = locale; }

    quint32 getNetworkPrimaryId() const { return m_networkPrimaryId; }
    void setNetworkPrimaryId(quint32 id) { m_networkPrimaryId = id; }
    quint32 getParadigmProcessorIPAddress() const { return m_paradigmProcessorIPAddress; }
    void setParadigmProcessorIPAddress(quint32 address) { m_paradigmProcessorIPAddress = address; }
    bool isSimulationAudioEnabled() const { return m_simulationAudioEnabled; }
    void setSimulationAudioEnabled(bool on) { m_simulationAudioEnabled = on; }
    qint32 getOverridePriority() const { return m_overridePriority; }
    void setOverridePriority(qint32 priority) { m_overridePriority = priority; }
    const QString& getTextSlotTimeFormat() const { return m_textSlotTimeFormat; }
    void setTextSlotTimeFormat(const QString& format) { m_textSlotTimeFormat = format; }
    const QString& getTextSlotDateFormat() const { return m_textSlotDateFormat; }
    void setTextSlotDateFormat(const QString& format) { m_textSlotDateFormat = format; }
    quint32 getPlanSelectedColour() const { return m_planSelectedColour; }
    void setPlanSelectedColour(quint32 colour) { m_planSelectedColour = colour; }
    quint32 getPlanAccentColour() const { return m_planAccentColour; }
    void setPlanAccentColour(quint32 colour) { m_planAccentColour = colour; }
    quint16 getNewProjectSetting() const { return m_newProjectSetting; }
    void setNewProjectSetting(quint16 value) { m_newProjectSetting = value; }
    quint16 getUserApiVersion() const { return m_userApiVersion; }
    void setUserApiVersion(quint16 version) { m_userApiVersion = version; }
    const QString& getCloudProviderOrigin() const { return m_cloudProviderOrigin; }
    void setCloudProviderOrigin(const QString& origin) { m_cloudProviderOrigin = origin; }
    const QString& getCloudProviderApiDomain() const { return m_cloudProviderApiDomain; }
    void setCloudProviderApiDomain(const QString& domain) { m_cloudProviderApiDomain = domain; }
    const QString& getCloudSiteName() const { return m_cloudSiteName; }
    void setCloudSiteName(const QString& name) { m_cloudSiteName = name; }
    const QString& getCloudSiteId() const { return m_cloudSiteId; }
    void setCloudSiteId(const QString& id) { m_cloudSiteId = id; }

    const LayoutProperties& getDefaultLayoutProperties() const { return m_layoutProperties; }
    void setDefaultLayoutProperties(const LayoutProperties& properties) { m_layoutProperties = properties; }
    QPoint getDefaultLayoutGridSpacing() const { return m_layoutProperties.gridSpacing; }
    void setDefaultLayoutGridSpacing(const QPoint& spacing) { m_layoutProperties.gridSpacing = spacing; }
    QPoint getDefaultLayoutGridSubdivisions() const { return m_layoutProperties.gridSubdivisions; }
    void setDefaultLayoutGridSubdivisions(const QPoint& subdivisions)
    {
        m_layoutProperties.gridSubdivisions = subdivisions;
    }

    // The secure sACN password (empty: standard sACN). It is kept only scrambled with the
    // project's key; the key is made, random and non-zero, when a password is first set in a
    // project without one, and never changes afterwards, so stored passwords stay readable.
    QString getSecurePassword() const;
    void setSecurePassword(const QString& password);
    bool hasSecurePassword() const { return !m_securePassword.isEmpty(); }
    quint32 getSecurePasswordKey() const { return m_securePasswordKey; }
    // The project's random value (the key above), drawn when the project is made or upgraded;
    // ignored once a password is stored with the present key.
    void setSecurePasswordKey(quint32 key)
    {
        if (m_securePassword.isEmpty())
            m_securePasswordKey = key;
    }
    // The stored, scrambled bytes.
    const QByteArray& getScrambledSecurePassword() const { return m_securePassword; }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    ProjectProperties* clone() const override { return new ProjectProperties(*this); }

    friend bool operator==(const ProjectProperties&, const ProjectProperties&);

private:
    QString m_fileName;
    quint32 m_securePasswordKey = 0;
    QString m_userName;
    QString m_author;
    QString m_notes;
    quint32 m_resourceTypeMask = 0x182;
    quint32 m_resourceUpdateChoice = 0;
    LocationData m_location;
    LocaleData m_locale{false, QStringLiteral("dd/MM/yyyy")};
    quint32 m_networkPrimaryId = 0xFFFFFFFF;
    quint32 m_paradigmProcessorIPAddress = 0;
    bool m_simulationAudioEnabled = false;
    qint32 m_overridePriority = 0;
    QString m_textSlotTimeFormat = QStringLiteral("%X");
    QString m_textSlotDateFormat = QStringLiteral("%x");
    quint32 m_planSelectedColour = 0xFFFF0000;
    quint32 m_planAccentColour = 0xFF0000FF;
    quint16 m_newProjectSetting = 2;
    quint16 m_userApiVersion = 0;
    QString m_cloudProviderOrigin;
    QString m_cloudProviderApiDomain;
    QString m_cloudSiteName;
    QString m_cloudSiteId;
    QByteArray m_securePassword;
    LayoutProperties m_layoutProperties;
};

// The software build that saved a project once.
class ProvenanceRecord {
public:
    static constexpr quint32 ArchiveTypeId = 366;

    SoftwareVersion softwareVersion;
    QString buildRevision;
    quint16 streamerVersion = 0;
    QString platform;

    // Inside the owner's frame 366: the version's four bytes as a QByteArray, QString, uint16,
    // QString.
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const ProvenanceRecord&, const ProvenanceRecord&) = default;
};

class ProjectProvenance : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 365;

    // Stores the record under the next revision number; a save by the same build as the newest
    // entry replaces that entry, so its number keeps growing.
    void addRevision(const ProvenanceRecord& record);
    // The highest revision number, 0 when empty.
    quint32 getLatestRevision() const;
    const std::map<quint32, ProvenanceRecord>& revisions() const { return m_revisions; }

    // A map frame of revision number and framed record; a repeated number keeps the first.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    ProjectProvenance* clone() const override { return new ProjectProvenance(*this); }

private:
    std::map<quint32, ProvenanceRecord> m_revisions;
};
