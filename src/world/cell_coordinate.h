#pragma once
// A character's cell coordinate (half tiles). The map keeps its events
// filed by cell for the step test; a step moves its character through
// `Game_Character::moveToCell`, which refiles the event at once. Any other
// change (a script, a save, a test, a copied or new character) goes through
// the plain assignment below, which only counts the write: the file is then
// read again from every event before it answers next. So nothing that
// writes a position can leave the file behind.

#include <cstdint>

// Writes and new coordinates the event file has not seen; it compares the
// count with the one it was filed at.
inline uint64_t unfiledCellWrites = 0;

class CellCoordinate {
 public:
  CellCoordinate() { ++unfiledCellWrites; }
  CellCoordinate(int32_t v) : value_(v) { ++unfiledCellWrites; }  // NOLINT: reads as the plain integer it was
  CellCoordinate(const CellCoordinate& other) : value_(other.value_) { ++unfiledCellWrites; }
  CellCoordinate& operator=(const CellCoordinate& other) {
    value_ = other.value_;
    ++unfiledCellWrites;
    return *this;
  }
  CellCoordinate& operator=(int32_t v) {
    value_ = v;
    ++unfiledCellWrites;
    return *this;
  }
  operator int32_t() const { return value_; }  // NOLINT: reads as the plain integer it was

  // A write the caller files itself.
  void setFiled(int32_t v) { value_ = v; }

 private:
  int32_t value_ = 0;
};
