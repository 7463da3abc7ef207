#pragma once
// The look of every widget of the program (and of the recovery tool): a proxy over Qt's Fusion
// style with the theme palette, the shared fonts, a few metrics, hints and sub-rectangles of its
// own, and its own painting of frames, tabs with a pointer under the selected one, combo boxes
// from cached pixmaps, progress bars with a busy animation, check boxes, radio buttons, scroll
// bar handles and themed arrows. Everything else is Fusion's.
//
// The application makes one at start-up, sets the application palette to standardPalette() and
// the application font to normalFont.

#include "widgets/style/BrevixPalette.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QBitmap>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtWidgets/QProxyStyle>

class ProgressStyleAnimation;
class QStyleOptionTab;

class BrevixStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr QStyle::PixelMetric PM_TabIndicatorWidth = QStyle::PixelMetric(0xF0000000);
    static constexpr QStyle::PixelMetric PM_TabIndicatorHeight = QStyle::PixelMetric(0xF0000001);

    // Shared by the whole program; empty until the first style is made, which fills them from
    // the application font of that moment (only the point size differs).
    static QFont titleFont;      // 19 pt
    static QFont headingFont;    // 16 pt
    static QFont subheadingFont; // 15 pt
    static QFont largeFont;      // 12 pt
    static QFont normalFont;     // 11 pt, the application font
    static QFont smallFont;      // 9 pt
    // "Menlo" where the system has it, else the system's fixed-pitch family; 11 pt.
    static QFont monospaceFont;
    // Grey text: #999999 in the Active and Inactive groups, #787878 when disabled.
    static QPalette secondaryTextPalette;

    BrevixStyle();
    ~BrevixStyle() override;

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    QPalette standardPalette() const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // The theme palette (the table read at construction over the platform's defaults).
    const QPalette& themePalette() const { return m_palette.palette(); }
    // The focus frame colour: the theme's Highlight darker to 125 %, held to HSL lightness 160
    // when brighter than that.
    QColor focusColour() const;

    // The image at path rotated about its centre by angle degrees, cached.
    static QPixmap rotatedPixmap(const QString& path, int angle);
    // A 16 x 16 glyph of a view mode (0 list, 1 grid); a null pixmap for any other mode.
    static QPixmap viewModePixmap(int mode, const QColor& background, const QColor& foreground);
    static QPixmap colourisedBitmapPixmap(const QBitmap& bitmap, const QColor& background, const QColor& foreground);
    static QPixmap colourisedPixmap(const QPixmap& pixmap, const QColor& background, const QColor& foreground);
    // The pixmap cache key of an option's look at a size.
    static QString cacheKey(const QString& key, const QStyleOption* option, const QSize& size);
    // The arrow image coloured and turned (0 down, 90 left, -90 right, 180 up), cached.
    static QPixmap themedArrow(const QColor& colour, int angle);

    // The running busy animation of a progress bar's style object (null when none).
    ProgressStyleAnimation* busyAnimation(const QObject* target) const;
    int busyAnimationCount() const;

private:
    void startBusyAnimation(QObject* target, ProgressStyleAnimation* animation) const;
    void stopBusyAnimation(QObject* target) const;
    void tabLayout(const QStyleOptionTab* option, const QWidget* widget, QRect* textRect, QRect* iconRect) const;
    void drawThemedArrow(const QStyleOption* option, QPainter* painter, int angle) const;
    void drawTabShape(const QStyleOptionTab* tab, QPainter* painter, const QWidget* widget) const;
    void drawTabLabel(const QStyleOptionTab* tab, QPainter* painter, const QWidget* widget) const;
    void drawProgressContents(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;

    BrevixPalette m_palette;
    QIcon m_leftArrow;
    QIcon m_rightArrow;
    mutable QHash<const QObject*, QPointer<ProgressStyleAnimation>> m_animations;
};
