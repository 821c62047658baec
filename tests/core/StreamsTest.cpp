/*
 * Exercises the core stream classes through their public calls: a growable memory stream (writing
 * past the end, resizing, copying), a read-only stream over borrowed bytes, and a file stream that
 * is written, reopened through a memory stream and a string list, and made to fail on open. Each
 * test builds its own streams. Only the file test touches disk, in a temporary folder that it
 * removes at the end.
 */
#include "framework/core/Classes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

TEST(MemoryStream, WriteSeekReadAndGrow) {
  TMemoryStream m;
  m.WriteBuffer("hello", 5);
  EXPECT_EQ(5, m.Size());
  // With size 5, position 10 leaves a five-byte gap at offsets 5..9 that the write at 10 must
  // fill, so the size becomes 11.
  m.SetPosition(10);
  m.WriteBuffer("!", 1);
  EXPECT_EQ(11, m.Size());
  EXPECT_EQ(0, m.Memory()[7]);  // the gap is zero-filled
  m.SetPosition(0);
  char buf[5];
  m.ReadBuffer(buf, 5);
  EXPECT_EQ(0, memcmp(buf, "hello", 5));
  EXPECT_EQ(11, m.Seek(0, soEnd));
  // At the end Read returns 0 bytes instead of throwing; only ReadBuffer treats a short read as an
  // error.
  EXPECT_EQ(0, m.Read(buf, 1));
}

TEST(MemoryStream, ShortReadsRaiseReadError) {
  TMemoryStream m;
  m.WriteBuffer("ab", 2);
  m.SetPosition(1);
  char buf[4];
  try {
    // From position 1 only one of the two bytes is left, so a request for 4 falls short.
    m.ReadBuffer(buf, 4);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ("Stream read error", e.Message());
  }
  EXPECT_THROW(m.ReadBuffer(buf, -1), EReadError);
}

TEST(MemoryStream, SetSizeTruncatesAndClampsPosition) {
  TMemoryStream m;
  m.WriteBuffer("abcdef", 6);
  // The position was 6 after the write; shrinking to 3 pulls it back to the new end.
  m.SetSize(3);
  EXPECT_EQ(3, m.Position());
  EXPECT_EQ(3, m.Size());
  EXPECT_THROW(m.SetSize(-1), EStreamError);
  m.Clear();
  EXPECT_EQ(0, m.Size());
  EXPECT_EQ(0, m.Position());
}

TEST(MemoryStream, BytesBeyondTheSizeReadAsZeroWhenItGrowsAgain) {
  TMemoryStream m;
  m.WriteBuffer("abcdef", 6);
  m.SetSize(2);
  // Growing from 2 back to 4 must not bring back "cd": bytes 2..3 read as zero, and so does byte
  // 4, the gap before the write at 5.
  m.SetSize(4);
  m.SetPosition(5);
  m.WriteBuffer("!", 1);
  EXPECT_EQ(String("ab\0\0\0!", 6), String(reinterpret_cast<const char*>(m.Memory()), 6));
  m.Allocate(1);
  EXPECT_EQ(1, m.Size());
  EXPECT_EQ(1, m.Position());
}

TEST(MemoryStream, CopyFromZeroCopiesTheWholeSource) {
  TMemoryStream src, dst;
  src.WriteBuffer("0123456789", 10);
  src.SetPosition(7);
  // A count of 0 copies the whole source from its start, ignoring its position 7, and returns 10;
  // a nonzero count copies from the current position.
  EXPECT_EQ(10, dst.CopyFrom(src, 0));
  EXPECT_EQ("0123456789", String(reinterpret_cast<const char*>(dst.Memory()), 10));
  src.SetPosition(2);
  TMemoryStream part;
  part.CopyFrom(src, 3);
  EXPECT_EQ("234", String(reinterpret_cast<const char*>(part.Memory()), 3));
  src.SetPosition(8);
  // From position 8 only two bytes remain, so asking for 5 throws.
  EXPECT_THROW(part.CopyFrom(src, 5), EReadError);
}

TEST(BytesStream, ReadsBorrowedMemoryAndRefusesWrites) {
  const char data[] = "xyz";
  TBytesStream s(data, 3);
  char c;
  s.SetPosition(2);
  s.ReadBuffer(&c, 1);
  EXPECT_EQ('z', c);
  EXPECT_THROW(s.WriteBuffer("a", 1), EWriteError);
}

TEST(FileStream, CreateWriteReopenRead) {
  auto dir = std::filesystem::temp_directory_path() / "qn_core_streams";
  std::filesystem::create_directories(dir);
  String path = (dir / "f.bin").string();
  {
    TFileStream f(path, fmCreate);
    f.WriteBuffer("data\r\n", 6);
    // Extends the file past the 6 written bytes; the extra 4 read back as zeros below.
    f.SetSize(10);
    EXPECT_EQ(10, f.Size());
  }
  TMemoryStream m;
  m.LoadFromFile(path);
  ASSERT_EQ(10, m.Size());
  EXPECT_EQ(0, memcmp(m.Memory(), "data\r\n\0\0\0\0", 10));
  TStringList lines;
  lines.LoadFromFile(path);
  EXPECT_EQ("data", lines[0]);
  std::filesystem::remove_all(dir);
}

TEST(FileStream, MissingFileNamesItInTheError) {
  try {
    TFileStream f("/nonexistent/dir/x.bin", fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_NE(String::npos, e.Message().find("/nonexistent/dir/x.bin"));
  }
  EXPECT_THROW(TFileStream("/nonexistent/dir/x.bin", fmCreate), EFCreateError);
}
