#pragma once
// What happens to stored resources whose source files changed: the project's standing choice
// (always ask, always update, never update), a two-level check list of resources by kind, and the
// dialog that asks which changed resources to reload while a project opens.

#include "archive/project/ResourceTypes.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QUuid>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>

class BrevixProjectResourceManager;
class ProjectProperties;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDialogButtonBox;
class QRadioButton;
struct ChangedResource;

class ResourceTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit ResourceTreeWidget(QWidget* parent = nullptr);

    // Under the kind's category (made when its first resource arrives); the file arrives checked.
    void addResource(const QString& name, const QString& path, const QString& extension, quint16 type,
                     const QUuid& uuid);
    // Files whose box is clear, in tree order; a UUID text that does not parse gives the null UUID.
    QList<QUuid> uncheckedResources() const;

public slots:
    // Partially checked does nothing.
    void checkAll(int check);

signals:
    void anItemWasChecked();

private:
    QMap<quint16, int> m_categoryRows;
};

class ResourceUpdateChoiceWidget : public QWidget {
    Q_OBJECT
public:
    explicit ResourceUpdateChoiceWidget(QWidget* parent = nullptr);

    // Quiet; a value outside 0..2 leaves no button checked.
    void setChoice(quint32 choice);
    QWidget* chainTabOrder(QWidget* before, QWidget* after);
    QRadioButton* button(int choice) const { return m_buttons.at(std::size_t(choice)); }

signals:
    void choiceSelected(quint32 choice);

private slots:
    void radioGroupToggled();

private:
    std::array<QRadioButton*, 3> m_buttons{};
    QButtonGroup* m_group;
};

class ChangedResourcesDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangedResourcesDialog(QWidget* parent = nullptr);

    // Listed with the whole source path and the suffix after the first dot of the file name.
    void addResource(const ChangedResource& entry);
    QList<QUuid> uncheckedResources() const { return m_tree->uncheckedResources(); }
    // The last choice taken in the dialog; 0 when the user changed nothing.
    quint32 chosenUpdateChoice() const { return m_choice; }

    ResourceTreeWidget* tree() const { return m_tree; }
    QCheckBox* selectAllBox() const { return m_selectAll; }
    ResourceUpdateChoiceWidget* choiceWidget() const { return m_choiceWidget; }
    QAbstractButton* okButton() const;

public slots:
    void update();

private:
    void selectAllToggled(int state);
    void choiceSelected(quint32 choice);
    Qt::CheckState selectAllState() const;

    ResourceTreeWidget* m_tree;
    QCheckBox* m_selectAll;
    ResourceUpdateChoiceWidget* m_choiceWidget;
    QDialogButtonBox* m_buttons;
    quint32 m_choice = 0;
};

// The decision taken while a freshly opened project is activated, after the resource manager has
// compared the stored copies with their sources. It leaves in the manager the set to reload.
struct ChangedResourcesChoice {
    // The stored choice was written anew with another value.
    bool choiceChanged = false;
    // The user confirmed the sources to be read (so they are trusted).
    bool userChose = false;
};

struct ChangedResourcesPrompts {
    // "Always update from source path" met on this workstation: whether to follow it.
    std::function<bool()> confirmAlwaysUpdate;
    // Runs the dialog modally; true for OK. The default runs exec().
    std::function<bool(ChangedResourcesDialog&)> run;
    QWidget* parent = nullptr;
};

ChangedResourcesChoice chooseChangedResources(BrevixProjectResourceManager& manager, ProjectProperties* properties,
                                              const ChangedResourcesPrompts& prompts);
