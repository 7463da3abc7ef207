#pragma once
// Spin boxes that enter numbers under the project's numbering rules:
//   FreeNumberSelector   - the first number of a run of N consecutive free user numbers;
//   DeviceNumberSpinBox  - a device number that steps over the numbers other devices of the same
//                          type hold (RemoteDeviceNumberSpinBox, ThirdPartyDeviceNumberSpinBox);
//   SteppedSpinBox       - a positive number whose arrow steps are reported apart from typing.
// None of them shows a message: an invalid choice is marked or refused.

#include "nimbet_core/NodeKey.h"

#include <QtWidgets/QSpinBox>

#include <boost/dynamic_bitset.hpp>

#include <vector>

class FreeUserNumbers;

class FreeNumberSelector : public QSpinBox {
public:
    using Bits = boost::dynamic_bitset<unsigned long>;

    explicit FreeNumberSelector(QWidget* parent = nullptr);
    ~FreeNumberSelector() override;

    // Proposes the lowest first number of `count` consecutive free numbers of the pool (a count
    // of 0 counts as 1) and limits the box to the lowest to the highest such number. When the
    // pool has no such run, range and value stay as they were.
    void setFreeNumbers(const FreeUserNumbers& pool, unsigned int count);

    // Bit n set: n may be chosen. The owners test it after setFreeNumbers: without any bit set
    // the objects do not fit contiguously.
    const Bits& validFirstNumbers() const { return m_valid; }
    // The last value shown that was a valid choice: the result when the owner's dialog is
    // accepted.
    int acceptedNumber() const { return m_accepted; }
    bool isValueValid() const { return m_isValid; }

    // All steps or none: each step moves to the nearest valid number in its direction.
    void stepBy(int steps) override;

private:
    void onValueChanged(int value);
    bool isValid(int value) const;

    Bits m_valid;
    int m_accepted = 0;
    bool m_isValid = true;
};

class DeviceNumberSpinBox : public QSpinBox {
public:
    using TypeVariant = NodeKey::TypeVariant;

    DeviceNumberSpinBox(unsigned int maximumDeviceNumber, QWidget* parent = nullptr);
    ~DeviceNumberSpinBox() override;

    // One type: a type letter other than 255 or a device type other than 0xFFFF; anything else
    // empties the list. Then as setDeviceTypes.
    bool setDeviceType(const TypeVariant& type);
    // Proposes the lowest number free for every type and enables the box (true); with no type,
    // or no free number up to the maximum, the box shows no text, holds 1 and is disabled.
    bool setDeviceTypes(const std::vector<TypeVariant>& types);
    bool setDeviceTypes(const std::vector<quint8>& remoteDeviceTypes);
    bool setDeviceTypes(const std::vector<quint16>& otherMakerDeviceTypes);
    const std::vector<TypeVariant>& deviceTypes() const { return m_types; }
    unsigned int maximumDeviceNumber() const { return m_maximum; }

    // The first number from `start` up that is free for every type becomes the value, reported
    // through editingFinished; with no type `start` itself. Nothing when none is free.
    void selectFirstFreeFrom(unsigned int start);
    bool isNumberUsedByAnyType(unsigned int number) const;
    // Moves `number` one at a time in the direction until it is free for every type (true), or
    // passes the maximum or would go below 1 (false; `number` is then left where the walk ended).
    bool stepToFreeNumber(unsigned int& number, bool up) const;

    // Only the sign counts: the nearest free number in that direction, or no change.
    void stepBy(int steps) override;

protected:
    virtual bool isNumberUsed(const TypeVariant& type, unsigned int number) const = 0;

private:
    void takeNumber(unsigned int number);

    unsigned int m_maximum;
    std::vector<TypeVariant> m_types;
};

// Remote devices: the type letter (alternative 0; 255 for the other alternative).
class RemoteDeviceNumberSpinBox : public DeviceNumberSpinBox {
public:
    using DeviceNumberSpinBox::DeviceNumberSpinBox;
    ~RemoteDeviceNumberSpinBox() override;

protected:
    bool isNumberUsed(const TypeVariant& type, unsigned int number) const override;
};

// Devices of other makers: the device type (alternative 1; 0xFFFF for the other alternative).
class ThirdPartyDeviceNumberSpinBox : public DeviceNumberSpinBox {
public:
    using DeviceNumberSpinBox::DeviceNumberSpinBox;
    ~ThirdPartyDeviceNumberSpinBox() override;

protected:
    bool isNumberUsed(const TypeVariant& type, unsigned int number) const override;
};

class SteppedSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit SteppedSpinBox(QWidget* parent = nullptr);
    ~SteppedSpinBox() override;

    // One number per step, whatever the single step; then stepped().
    void stepBy(int steps) override;

signals:
    void stepped();
};
