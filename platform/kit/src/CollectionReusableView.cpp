/*
 * Makes a reusable view a plain View under the given parent.
 */
#include "kit/CollectionReusableView.h"

namespace kit {

CollectionReusableView::CollectionReusableView(QWidget* parent)
    : View(parent)
{
}

} // namespace kit
