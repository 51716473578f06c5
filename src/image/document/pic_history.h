// Questions about a document's history that callers ask without knowing
// whether they hold a paint::Pic (tabs, close prompts, scripts).
#pragma once

namespace paint {

class CPicture;
class Pic;

// No change since the document was created or last saved (Pic::is_unmodified);
// false for a null pointer and for a picture that is not a Pic.
bool pic_is_unmodified(CPicture* picture);
bool pic_is_unmodified2(const Pic* pic);
bool pic_is_unmodified_cast(const CPicture* picture);

}  // namespace paint
