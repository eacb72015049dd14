#include "arx/db/acadstrc.h"

const ACHAR* acadErrorStatusText(Acad::ErrorStatus es) {
  switch (es) {
#define QOR_ACAD_ES_CASE(name) \
  case Acad::name:             \
    return L## #name;
    QOR_ACAD_ERROR_STATUS_LIST(QOR_ACAD_ES_CASE)
#undef QOR_ACAD_ES_CASE
  }
  return L"eUnknownErrorStatus";
}
