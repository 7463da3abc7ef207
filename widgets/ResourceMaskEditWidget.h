#pragma once
// Choosing which kinds of project resources take part in an operation (saved inside the project
// file, uploaded to a controller, downloaded, exported): one box per kind plus "All resources".
// A multi-selection whose objects disagree shows the kinds they disagree on partially checked;
// the first click resolves all of them at once.

#include "archive/project/ResourceTypes.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include <array>

class QCheckBox;

using ResourceTypeMask = ResourceTypes;

class ResourceMaskEditWidget : public QWidget {
    Q_OBJECT
public:
    // The kinds with a box, in the order of the boxes; together the mask 0xDE.
    static constexpr std::array<ResourceType, 6> EditableTypes{
        ResourceType::LayoutBackground, ResourceType::MediaClip,    ResourceType::InterfaceFont,
        ResourceType::OutputMaskImage,  ResourceType::DmxRecording, ResourceType::CustomFixtureProfile};
    static constexpr quint32 AllowedMask = 0xDE;

    explicit ResourceMaskEditWidget(QWidget* parent = nullptr);

    ResourceTypeMask mask() const { return m_mask; }
    ResourceTypeMask mixedMask() const { return m_mixed; }
    ResourceTypeMask availableMask() const { return m_available; }
    // Both quiet: kinds outside 0xDE are dropped.
    void setMask(ResourceTypeMask mask);
    void setMixedMask(ResourceTypeMask mask, ResourceTypeMask mixed);
    // Enables the boxes of the kinds the open project uses, and narrows "All resources" to them.
    void enableTypesInUse();
    // before -> "All resources" -> the six kinds -> after; returns the last kind's box.
    QWidget* chainTabOrder(QWidget* before, QWidget* after);

    QCheckBox* allResourcesBox() const { return m_all; }
    QCheckBox* typeBox(ResourceType type) const;

signals:
    void maskChanged(ResourceTypeMask mask);

private:
    void refresh();
    void typeToggled(ResourceType type, Qt::CheckState state);
    void allToggled(Qt::CheckState state);

    ResourceTypeMask m_mask;
    ResourceTypeMask m_mixed;
    ResourceTypeMask m_available = ResourceTypeMask::fromInt(int(AllowedMask));
    QCheckBox* m_all;
    std::array<QCheckBox*, 6> m_boxes{};
};

class ResourceMaskEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit ResourceMaskEditDialog(QWidget* parent = nullptr);

    ResourceTypeMask mask() const;
    void setMask(ResourceTypeMask mask);
    bool dontShowAgain() const;
    ResourceMaskEditWidget* editor() const { return m_editor; }

private:
    ResourceMaskEditWidget* m_editor;
    QCheckBox* m_dontShowAgain;
};
