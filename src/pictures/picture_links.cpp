/*
 * Registers the pictures with the subsystems that call back into them. The picture list becomes a
 * saved part whose operations build, copy, write, read and clear PictureList records. Picture
 * texts feed "\pic[n]" and the picture file name query. Picture properties feed the variable
 * operation, and the picture command families are registered. Text walks use the same close test
 * as picture drawing.
 */
#include "pictures/picture_links.h"

#include "interpreter/string_queries.h"
#include "media/control_code_expansion.h"
#include "media/control_codes.h"
#include "media/text_renderer.h"
#include "pictures/picture_commands.h"
#include "pictures/picture_frame.h"
#include "pictures/picture_properties.h"
#include "pictures/picture_save.h"
#include "pictures/picture_text_bytes.h"
#include "pictures/pictures.h"
#include "state/saved_parts.h"
#include "world/variable_plus.h"

namespace {

// The part's operations in the order SavedPartOps takes them: a new empty list, a copy of the live
// list, writing and reading a record, clearing the live list with its images, reading into the
// live list, no operation in the seventh slot, and a byte count.
const SavedPartOps kPicturePart{
    [] { return std::any(PictureList()); },
    [] { return std::any(pictureList); },
    [](const std::any& record) { return writePictureSection(std::any_cast<const PictureList&>(record)); },
    [](std::any& record) { return readPictureList(std::any_cast<PictureList&>(record), false); },
    [] { clearPictures(pictureList, 1); },
    [] { return readPictureList(pictureList, true); },
    nullptr,
    // A saved list keeps its text pictures' texts three times over, while
    // the file keeps each once.
    [](const std::any& record) {
      // The count is the sum of pictureTextBytes over the record's pictures, so a list without
      // text pictures counts whatever that function gives for the others.
      int64_t bytes = 0;
      for (const Picture& picture : std::any_cast<const PictureList&>(record).pictures)
        bytes += pictureTextBytes(picture);
      return bytes;
    },
};

}  // namespace

void installPictureLinks() {
  registerSavedPart(savedPicturePart, kPicturePart);
  setPictureTextSource(getPictureText);
  variablePlusSources.pictureProperty = answerPictureProperty;
  // The query's argument is read as a leading number, so "12abc" asks for picture 12.
  setGameQueryAnswer(GameQuery::pictureFileName,
                     [](const std::string& number) { return getPictureText(leadingNumberAt(number, 0)); });
  registerPictureCommandFamilies();
  // Long text walks stop on the same close condition that stops picture drawing.
  textWalkStopsForClose = pictureDrawingStopsForClose;
}
