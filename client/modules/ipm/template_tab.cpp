/*
 * Gives takeSave a default that throws logic_error, naming the tab.
 */
#include "modules/ipm/template_tab.h"

#include <stdexcept>

RecordSave TemplateTab::takeSave(const RecordContext&) {
    throw std::logic_error("this tab stores no record: " + objectName().toStdString());
}
