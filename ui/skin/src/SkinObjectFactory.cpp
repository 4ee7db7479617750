#include <memory>

#include "skin/SkinObject.h"
#include "skin/SkinTypedObjects.h"

CSkinObject* CreateSkinObject(const CSkinObject& entry) {
  std::unique_ptr<CSkinObject> object;
  switch (entry.GetType()) {
    case SKIN_BASE: object = std::make_unique<CSkinBase>(entry); break;
    case SKIN_BMP: object = std::make_unique<CSkinBmp>(entry); break;
    case SKIN_INFO: object = std::make_unique<CSkinInfo>(entry); break;
    case SKIN_ZOOM: object = std::make_unique<CSkinZoom>(entry); break;
    default:
      // pending K2: buttons, sliders and edit boxes; until then a plain copy keeps the entry's values.
      object = std::make_unique<CSkinObject>();
      object->CopyEntry(entry);
      break;
  }
  return object.release();
}
