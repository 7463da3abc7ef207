#pragma once
// The project's DMX recordings (array 55) in their folders below the recordings root (folder 3):
// each with its name and whether its recorded file is on disk (checked when its row is made and
// when its resource changes, never on a timer), renamed through the undo stack, and dragged one
// at a time onto timelines as a preset type. Drops are refused.

#include "models/ObjectFolderModel.h"

#include <boost/dynamic_bitset.hpp>

class DmxRecordingModel : public ObjectFolderModel {
    Q_OBJECT
public:
    static constexpr quint32 ArrayId = 55;
    static constexpr quint32 RootFolder = 3;
    // One flag per possible recording id (the capacity of the array).
    static constexpr std::size_t FlagCount = 1000;

    explicit DmxRecordingModel(QObject* parent = nullptr);
    ~DmxRecordingModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    void onRecordingArrayChanged(const Archive::ArrayChangeSignal& signal);

    // Ids beyond the flags never count as present.
    bool isFilePresent(quint32 recordingId) const;
    QPixmap presentIcon() const { return m_presentIcon; }
    QPixmap missingIcon() const { return m_missingIcon; }

protected:
    void modelCleared() override;
    std::optional<Item> makeObjectItem(const Archive::ObjectTag& reference) override;

private:
    void refreshFlag(quint32 recordingId);
    void setFlag(quint32 recordingId, bool on);

    QPixmap m_presentIcon;
    QPixmap m_missingIcon;
    boost::dynamic_bitset<unsigned long> m_present;
};
