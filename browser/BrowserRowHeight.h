#pragma once
// The height of the project browser's rows and of the timeline lanes level with them: a base
// height from the view font times one of two zoom factors, one for the rows of the audio section
// and one for all others. Control+wheel over the browser changes a factor in quarter steps
// between 1 and 4; the first wheel event of a gesture decides which factor the whole gesture
// changes. The project stores both factors, one second after the first step of a burst.
//
// One object per application engine, shared by every browser view and timeline view, so that a
// zoom in one window changes all of them. GUI thread only.

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QTimer>

class QFont;
class QWheelEvent;

class BrowserRowHeight : public QObject {
    Q_OBJECT
public:
    static constexpr int AudioClass = 0xFFFC;
    static constexpr double MinimumFactor = 1.0;
    static constexpr double MaximumFactor = 4.0;
    static constexpr double DefaultAudioFactor = 4.0;
    static constexpr double FactorStep = 0.25;
    static constexpr int SaveDelayMs = 1000;

    // Which factor the current wheel gesture changes.
    enum ZoomTarget { NotChosen = 0, NormalRows = 1, AudioRows = 2 };

    explicit BrowserRowHeight(QObject* parent = nullptr);

    // The pixel height of the rows of a section, by its group id.
    int rowHeight(int heightClass) const;
    int minimumRowHeight() const;
    double baseHeight() const { return m_base; }
    double normalFactor() const { return m_normal; }
    double audioFactor() const { return m_audio; }
    ZoomTarget zoomTarget() const { return m_target; }

    // The base becomes the font's line height, at least 20 pixels.
    void setBaseFromFont(const QFont& font);
    void wheelZoom(const QWheelEvent& event, int heightClass);
    void endZoomGesture() { m_target = NotChosen; }

    // Project activation: the stored factors, brought into 1 to 4 (a stored value that is no
    // number gives the factor's default). Emits nothing.
    void loadFactors();
    // Before a save of the project: stores the factors at once when a store is still due.
    void flushPending();
    // Project deactivation: a store still due is dropped.
    void stopSaving();
    bool isSavePending() const { return m_saveTimer.isActive(); }

    // The factor a stored value stands for.
    static double sanitisedFactor(double stored, double fallback);

signals:
    void rowHeightChanged();

private:
    void save();

    double m_base = 20.0;
    double m_normal = 1.0;
    double m_audio = 1.0;
    ZoomTarget m_target = NotChosen;
    QTimer m_saveTimer;
};

Q_DECLARE_METATYPE(BrowserRowHeight*)
