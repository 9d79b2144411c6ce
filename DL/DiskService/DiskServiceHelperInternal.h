// DiskServiceHelper's own plumbing: application messages and a test seam.
#ifndef DISKSERVICEHELPERINTERNAL_H
#define DISKSERVICEHELPERINTERNAL_H

#include "DiskServiceHelper.h"

#include "lumr.hh"
#include "rvbase.h"

namespace Talvoren {
namespace Ravelstow {
namespace DL {
namespace DiskService {

// Sends one application message through `channel` (nothing when disabled);
// answers lumrLogMsg's result, 1 when disabled.
int sendAppMessage(AppMsgChannel& channel, int flags, int appAttr, const Lumarin::L10N::Lis& arguments);
// Sends `arguments` on the originator-178 logger's channel, when there is one.
void sendHelperAppMessage(const Lumarin::L10N::Lis& arguments);
// Replaces the Property builder addProperty uses (NULL restores makeProperty).
void setPropertyMakerForTesting(Property* (*maker)(const char*, const char*));

}  // namespace DiskService
}  // namespace DL
}  // namespace Ravelstow
}  // namespace Talvoren

#endif
