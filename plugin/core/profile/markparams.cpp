#include "profile/markparams.h"

#include "profile/paramvisitor.h"

CMarkValues::CMarkValues() { VisitValues(*this, CParamDefaults{}); }

void CMarkValues::Read(const CQORCommandProfile& profile) { VisitValues(*this, CProfileParamReader{profile}); }
