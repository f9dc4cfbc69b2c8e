#include "resources/resources.h"

#include <QtCore/QtGlobal>

void InitZorvaneResources() {
    Q_INIT_RESOURCE(zorvane);
}
