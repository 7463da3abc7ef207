#pragma once
// Chooses the type of a KiNET power supply: one of the library's known types, or a custom type
// with its own name, port count, protocol version and Chromasic flag.

#include <QtWidgets/QWidget>

class KinetPowerSupplyLibrary;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;

struct KinetPowerSupplyTypeInfo {
    QString name;
    quint32 portCount = 0;
    quint8 protocolVersion = 0;
    bool chromasic = false;
    friend bool operator==(const KinetPowerSupplyTypeInfo&, const KinetPowerSupplyTypeInfo&) = default;
};

class KinetPowerSupplyPicker : public QWidget {
    Q_OBJECT
public:
    explicit KinetPowerSupplyPicker(QWidget* parent = nullptr);

    // Shows the library sorted by name, with no entry chosen.
    void setLibrary(KinetPowerSupplyLibrary* library);
    // Chooses the library type of exactly that name (and resets the custom fields); any other name
    // changes nothing.
    void selectType(const QString& name);
    // A library type is chosen or the custom name is not empty.
    bool isComplete() const;
    KinetPowerSupplyTypeInfo type() const;
    void focusName();
    int labelColumnWidth();
    void setLabelColumnWidth(int width);

    QComboBox* typeBox() const { return m_types; }
    QPushButton* addCustomButton() const { return m_addCustom; }
    QWidget* customContainer() const { return m_custom; }
    QLineEdit* nameField() const { return m_name; }
    QSpinBox* portCountBox() const { return m_portCount; }
    QSpinBox* protocolVersionBox() const { return m_protocolVersion; }
    QCheckBox* chromasicBox() const { return m_chromasic; }

signals:
    void nameChanged();

private:
    void addCustomType();
    void libraryTypeChosen();
    void resetCustomFields();

    QGridLayout* m_grid;
    QGridLayout* m_customGrid;
    QComboBox* m_types;
    QPushButton* m_addCustom;
    QWidget* m_custom;
    QLineEdit* m_name;
    QSpinBox* m_portCount;
    QSpinBox* m_protocolVersion;
    QCheckBox* m_chromasic;
    QSortFilterProxyModel* m_sorted = nullptr;
};
