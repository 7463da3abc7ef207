#pragma once
// Layouts: the 2-D plans on which fixtures are placed, with their visual settings and the stack
// of background images drawn behind them.

#include "archive/project/ModelInterfaces.h"
#include "model/ArchiveTypes.h"
#include "model/UserObjectId.h"

#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QUuid>

#include <vector>

// Empties the vector and reads a vector frame (6) of uint32 values: the shared reader of lists of
// object numbers.
void readUInt32Array(InStream& in, std::vector<quint32>& values);
void writeUInt32Array(OutStream& out, const std::vector<quint32>& values);

// The settings of one layout; the project keeps one more as the default of new layouts.
class LayoutProperties {
public:
    static constexpr quint32 ArchiveTypeId = 169;

    QSize size{8000, 6000};
    quint32 backgroundColour = 0xFFFFFFFF; // 0xAARRGGBB
    std::vector<quint32> backgroundElements; // BackgroundElement numbers (array 51), in z-order
    bool gridVisible = true;
    quint32 gridColour = 0xFFA0A0A4;
    QPoint gridSpacing{240, 240};
    QPoint gridSubdivisions{4, 4};
    bool asymmetricGrid = false;

    // Inside the owner's frame 169. Older streams: the backdrop of streams up to 302 goes to the
    // load's collector; one spacing and one subdivision count up to 762.
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const LayoutProperties&, const LayoutProperties&) = default;
};

class Layout : public Archive::ObjectBase, public ProjectModel::BackgroundList {
public:
    static constexpr quint32 ArchiveTypeId = 131;
    static constexpr quint32 NoSpace = 0xFFFFFFFF;

    const QString& getUserName() const { return m_id.getUserName(); }
    void setUserName(const QString& name) { m_id.setUserName(name); }
    qint32 getUserNumber() const { return m_id.getUserNumber(); }
    void setUserNumber(qint32 number) { m_id.setUserNumber(number); }
    const UserObjectId& userId() const { return m_id; }

    const LayoutProperties& properties() const { return m_properties; }
    LayoutProperties& properties() { return m_properties; }

    quint32 getBackgroundColour() const { return m_properties.backgroundColour; }
    void setBackgroundColour(quint32 colour) { m_properties.backgroundColour = colour; }
    bool isGridVisible() const { return m_properties.gridVisible; }
    void setGridVisible(bool visible) { m_properties.gridVisible = visible; }
    quint32 getGridColour() const { return m_properties.gridColour; }
    void setGridColour(quint32 colour) { m_properties.gridColour = colour; }
    QPoint getGridSpacing() const { return m_properties.gridSpacing; }
    void setGridSpacing(const QPoint& spacing) { m_properties.gridSpacing = spacing; }

    QList<Archive::ObjectId> backgroundIds() const override;
    void appendBackgroundId(Archive::ObjectId id) override;

    quint32 getSpaceNumber() const { return m_spaceNumber; }
    void setSpaceNumber(quint32 space) { m_spaceNumber = space; }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Layout* clone() const override { return new Layout(*this); }

    friend bool operator==(const Layout& a, const Layout& b)
    {
        return a.m_id == b.m_id && a.m_properties == b.m_properties && a.m_spaceNumber == b.m_spaceNumber;
    }

private:
    UserObjectId m_id;
    LayoutProperties m_properties;
    quint32 m_spaceNumber = NoSpace;
};

// One image of a layout's backdrop.
class BackgroundElement : public Archive::ObjectBase,
                          public ProjectModel::ResourceReference,
                          public ProjectModel::LayoutBackgroundSetup {
public:
    static constexpr quint32 ArchiveTypeId = 460;

    QUuid resourceId;
    QString path;
    double scale = 1.0;
    QPointF position;
    QRectF rectangle{0, 0, 0, 0};
    quint8 scaleMode = 0; // the in-house image scale mode

    quint8 getScaleMode() const { return scaleMode; }
    void setScaleMode(quint8 mode) { scaleMode = mode; }

    QUuid resourceUuid() const override { return resourceId; }
    QString resourcePath() const override { return path; }
    void setResourceUuid(const QUuid& uuid) override { resourceId = uuid; }
    void setResourcePath(const QString& text) override { path = text; }
    // An element made from the backdrop of an old layout: scale 10.
    void setUpLayoutBackground(const QUuid& uuid, const QString& path, quint8 scaleMode) override;

    // Fuzzy position, exact scale; the other fields exactly.
    friend bool operator==(const BackgroundElement& a, const BackgroundElement& b);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    BackgroundElement* clone() const override { return new BackgroundElement(*this); }
};
