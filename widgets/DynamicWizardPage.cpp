#include "widgets/DynamicWizardPage.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWizard>

bool DynamicWizardPage::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // Setting the title format again, to its own value, is what makes QWizard recompute its
        // layout for the current page.
        if (QWizard* owner = wizard())
            owner->setTitleFormat(owner->titleFormat());
    }
    return QWizardPage::event(event);
}
