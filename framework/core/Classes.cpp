/*
 * Implements an ownership tree of components, self-tracking collection items, string lists and
 * byte streams. A component keeps a list of the components it owns and deletes them when it is
 * destroyed, newest first. Components linked by FreeNotification each hold the other in their
 * lists and are told when the other goes away. Collections and string lists use nested
 * BeginUpdate/EndUpdate counts so that a batch of edits reports one change at the end. String
 * lists load and save their text through the stream classes, and file streams wrap C stdio
 * handles.
 */
#include "framework/core/Classes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <typeinfo>

// ---- TPersistent

void TPersistent::Assign(const TPersistent* source) {
  if (source) {
    source->AssignTo(this);
    return;
  }
  // With no source, this object's own AssignTo is asked; in the base class that raises
  // EConvertError naming this type twice.
  AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) const {
  // Reached when neither side overrides the copy, so an unsupported pair always ends in
  // EConvertError.
  throw EConvertError(Format("Cannot assign a %s to a %s", typeid(*this).name(), typeid(*dest).name()));
}

// ---- TComponent

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

void TComponent::Free() {
  // Destroying runs first so derived destructors and BeforeDestruction overrides already see
  // csDestroying on this component and everything it owns.
  Destroying();
  BeforeDestruction();
  delete this;
}

// An owner deleting a child calls this directly rather than Free, so the flag must also be set
// here; the IsDestroying guard makes repeated calls cheap.
void TComponent::BeforeDestruction() { Destroying(); }

TComponent::~TComponent() {
  Destroying();
  // Tell everyone who asked that this component goes away.
  while (!FFreeNotifies.empty()) {
    // Popping before notifying, and removing this from the other side's list, keeps either side
    // from calling back into a component that is being torn down.
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    other->RemoveNotification(this);
    other->Notification(this, TOperation::opRemove);
  }
  while (!FComponents.empty()) {
    TComponent* child = FComponents.back();
    // RemoveComponent clears the child's FOwner, so the child's own destructor does not search
    // this list again.
    RemoveComponent(child);
    child->BeforeDestruction();
    delete child;
  }
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError(Format("List index out of bounds (%d)", index));
  return FComponents[size_t(index)];
}

TComponent* TComponent::FindComponent(const String& name) const {
  // An empty name never matches, so unnamed components cannot be found.
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->Name(), name)) return c;
  return nullptr;
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int(it - list.begin());
}

void TComponent::SetName(const String& value) {
  if (value == FName) return;
  // Names must be unique only among siblings under the same owner; empty names are exempt, so any
  // number of children can stay unnamed.
  if (FOwner && !value.empty()) {
    TComponent* other = FOwner->FindComponent(value);
    if (other && other != this) throw EInvalidOperation("A component named " + value + " already exists");
  }
  FName = value;
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->FOwner == this) return;
  // Moving a component to a new owner first detaches it from the old one, so it is never in two
  // lists.
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
  // A child added while the owner is loading joins the load and will get Loaded from the owner's
  // EndLoading.
  if (IsLoading()) component->FComponentState |= csLoading;
  Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(FComponents.begin(), FComponents.end(), component);
  if (it == FComponents.end()) return;
  // The owner is told before the entry is erased, so its handler can still find the component in
  // the list.
  Notification(component, TOperation::opRemove);
  // Notification may have changed the list.
  it = std::find(FComponents.begin(), FComponents.end(), component);
  if (it != FComponents.end()) FComponents.erase(it);
  component->FOwner = nullptr;
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // Links are kept on both sides without duplicates, so whichever component goes first tells the
  // other in its destructor.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
    FFreeNotifies.push_back(component);
  if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this) ==
      component->FFreeNotifies.end())
    component->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  // Both directions are dropped; dropping only one would leave a pointer that a later destructor
  // would use.
  RemoveNotification(component);
  component->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* component) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component);
  if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
}

void TComponent::BeginLoading() {
  FComponentState |= csLoading;
  for (TComponent* c : FComponents) c->BeginLoading();
}

void TComponent::EndLoading() {
  // Copy: Loaded may create or free components.
  std::vector<TComponent*> children = FComponents;
  // Children finish before this component's own Loaded, so Loaded sees owned components already
  // loaded; a child freed by an earlier Loaded is skipped.
  for (TComponent* c : children)
    if (std::find(FComponents.begin(), FComponents.end(), c) != FComponents.end()) c->EndLoading();
  FComponentState &= ~unsigned(csLoading);
  Loaded();
}

void TComponent::Loaded() {}

void TComponent::Notification(TComponent* component, TOperation operation) {
  // The default reaction to a removal is to drop the link so no later notification goes to a
  // component that is gone.
  if (operation == TOperation::opRemove && component) RemoveNotification(component);
}

void TComponent::Destroying() {
  // The guard stops repeat walks when Free, BeforeDestruction and the destructor each call this.
  if (IsDestroying()) return;
  FComponentState |= csDestroying;
  for (TComponent* c : FComponents) c->Destroying();
}

// ---- TCollection

TCollectionItem::TCollectionItem(TCollection* collection) {
  if (collection) collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
  // An item deleted on its own takes itself out of its collection, which lets Delete and Clear
  // work by deleting items.
  if (FCollection) FCollection->RemoveItem(this);
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& items = FCollection->FItems;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : int(it - items.begin());
}

void TCollectionItem::SetIndex(int value) {
  int cur = Index();
  if (cur < 0 || value == cur) return;
  auto& items = FCollection->FItems;
  // The target is clamped to the list: with three items, SetIndex(10) moves the item to index 2
  // and SetIndex(-4) moves it to 0.
  value = std::clamp(value, 0, int(items.size()) - 1);
  items.erase(items.begin() + cur);
  items.insert(items.begin() + value, this);
  Changed(true);
}

void TCollectionItem::Changed(bool all) {
  // Change reports are suppressed while the collection is inside an update; all passes nullptr,
  // which Update treats as a whole-list change.
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->ItemChanged(all ? nullptr : this);
}

TCollection::TCollection(TItemFactory factory) : FFactory(std::move(factory)) {}

TCollection::~TCollection() {
  // The count is never lowered again, so Update is not called while items are deleted; each delete
  // shrinks FItems through RemoveItem.
  ++FUpdateCount;  // no change notifications while dying
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Add() {
  if (!FFactory) throw EInvalidOperation("Collection has no item class");
  TCollectionItem* item = FFactory(this);
  // A factory that builds the item with this collection has already inserted it through the item
  // constructor; the check prevents a second entry.
  if (item->FCollection != this) InsertItem(item);
  Changed();
  return item;
}

TCollectionItem* TCollection::Insert(int index) {
  // The update brackets Add and SetIndex so the caller gets one change report at EndUpdate instead
  // of two.
  BeginUpdate();
  TCollectionItem* item;
  try {
    item = Add();
    item->SetIndex(index);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return item;
}

void TCollection::Delete(int index) {
  // The item's destructor removes it from FItems, so nothing else needs erasing here.
  delete Items(index);
  Changed();
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  while (!FItems.empty()) delete FItems.back();
  EndUpdate();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
  return FItems[size_t(index)];
}

void TCollection::EndUpdate() {
  // Only the outermost EndUpdate reports the change; an EndUpdate without a matching BeginUpdate
  // does nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Assign(const TPersistent* source) {
  auto* other = dynamic_cast<const TCollection*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    Clear();
    // Each new item copies its source through its own Assign, so item types must support that for
    // the copy to work.
    for (TCollectionItem* item : other->FItems) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item) {
  FItems.push_back(item);
  item->FCollection = this;
  // IDs only increase within a collection, so an ID is not handed out twice even after items are
  // deleted or moved.
  item->FID = FNextID++;
}

void TCollection::RemoveItem(TCollectionItem* item) {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it != FItems.end()) FItems.erase(it);
  item->FCollection = nullptr;
  Changed();
}

void TCollection::ItemChanged(TCollectionItem* item) { Update(item); }

// ---- TStrings

int TStrings::Add(const String& s) {
  // The new string goes to the end through the derived class's Insert; a sorting subclass
  // overrides Add instead.
  int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const String& s, TObject* object) {
  int index = Add(s);
  PutObject(index, object);
  return index;
}

int TStrings::CompareStrings(const String& a, const String& b) const {
  if (FCaseSensitive) return a.compare(b);
  // Without case sensitivity both sides are upper-cased first, so "abc" and "ABC" compare equal.
  return UpperCase(a).compare(UpperCase(b));
}

int TStrings::IndexOf(const String& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

void TStrings::AddStrings(const TStrings& strings) {
  BeginUpdate();
  for (int i = 0; i < strings.Count(); ++i) AddObject(strings.Get(i), strings.GetObject(i));
  EndUpdate();
}

String TStrings::Text() const {
  String result;
  for (int i = 0; i < Count(); ++i) {
    result += Get(i);
    // Every line is followed by CRLF, including the last: lines "a" and "b" give "a\r\nb\r\n".
    result += "\r\n";
  }
  return result;
}

void TStrings::SetText(const String& text) {
  BeginUpdate();
  try {
    Clear();
    size_t start = 0;
    const size_t n = text.size();
    // "a\r\nb\nc" yields "a", "b", "c"; a trailing terminator adds no empty line, while "a\n\nb"
    // keeps the empty middle line.
    while (start < n) {
      size_t end = start;
      while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
      Add(text.substr(start, end - start));
      // A CR followed by LF is consumed as one terminator, so CRLF text does not produce extra
      // empty lines.
      if (end < n && text[end] == '\r') ++end;
      if (end < n && text[end] == '\n') ++end;
      start = end;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

String TStrings::Names(int index) const {
  const String& s = Get(index);
  size_t eq = s.find('=');
  // The split is at the first '=', so "a=b=c" has name "a" and value "b=c"; a line without '=' has
  // an empty name and value.
  return eq == String::npos ? String() : s.substr(0, eq);
}

String TStrings::ValueFromIndex(int index) const {
  const String& s = Get(index);
  size_t eq = s.find('=');
  return eq == String::npos ? String() : s.substr(eq + 1);
}

int TStrings::IndexOfName(const String& name) const {
  for (int i = 0; i < Count(); ++i) {
    const String& s = Get(i);
    size_t eq = s.find('=');
    if (eq != String::npos && CompareStrings(s.substr(0, eq), name) == 0) return i;
  }
  return -1;
}

String TStrings::Values(const String& name) const {
  int i = IndexOfName(name);
  return i < 0 ? String() : ValueFromIndex(i);
}

void TStrings::SetValue(const String& name, const String& value) {
  int i = IndexOfName(name);
  // An empty value deletes the entry rather than storing "name=".
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    Add(name + "=" + value);
  } else {
    Put(i, name + "=" + value);
  }
}

void TStrings::LoadFromStream(TStream& stream) {
  // Reading starts at the stream's current position, not its start, and takes everything up to the
  // end.
  int64_t size = stream.Size() - stream.Position();
  String text;
  if (size > 0) {
    text.resize(size_t(size));
    // The buffer is cut back to the number of bytes actually read in case the stream returns
    // fewer.
    text.resize(size_t(stream.Read(text.data(), size)));
  }
  SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const {
  String text = Text();
  stream.WriteBuffer(text.data(), int64_t(text.size()));
}

void TStrings::LoadFromFile(const String& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
  LoadFromStream(stream);
}

void TStrings::SaveToFile(const String& fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

void TStrings::BeginUpdate() {
  // Only the outermost BeginUpdate and EndUpdate reach SetUpdateState; nested pairs just change
  // the count.
  if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::Assign(const TPersistent* source) {
  auto* other = dynamic_cast<const TStrings*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Assigning a list to itself would clear the source before copying it, so it is skipped.
  if (other == this) return;
  BeginUpdate();
  try {
    Clear();
    AddStrings(*other);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---- TStringList

TStringList::~TStringList() {
  // Handlers are dropped first so clearing during destruction fires no events at listeners.
  OnChange = nullptr;
  OnChanging = nullptr;
  Clear();
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
}

const String& TStringList::Get(int index) const {
  CheckIndex(index);
  return FList[size_t(index)].S;
}

void TStringList::Put(int index, const String& s) {
  // Replacing a string could break the sort order, so sorted lists refuse it.
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  CheckIndex(index);
  Changing();
  FList[size_t(index)].S = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return FList[size_t(index)].Object;
}

void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index);
  Changing();
  TObject*& slot = FList[size_t(index)].Object;
  // An owned object is deleted only when it is replaced by a different pointer, so storing the
  // same object again keeps it alive.
  if (OwnsObjects && slot != object) delete slot;
  slot = object;
  Changed();
}

int TStringList::Add(const String& s) {
  int index;
  if (!FSorted) {
    index = Count();
  } else if (Find(s, index)) {
    switch (Duplicates) {
      case TDuplicates::dupIgnore: return index;
      case TDuplicates::dupError: throw EListError("String list does not allow duplicates");
      case TDuplicates::dupAccept: break;
    }
  }
  InsertItem(index, s, nullptr);
  return index;
}

void TStringList::Insert(int index, const String& s) {
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  // Index may equal Count, which appends.
  if (index < 0 || index > Count()) throw EListError(Format("List index out of bounds (%d)", index));
  InsertItem(index, s, nullptr);
}

void TStringList::InsertItem(int index, const String& s, TObject* object) {
  Changing();
  FList.insert(FList.begin() + index, TItem{s, object});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  TObject* object = FList[size_t(index)].Object;
  // The entry is erased before its object is deleted, so the object's destructor never sees itself
  // in the list.
  FList.erase(FList.begin() + index);
  if (OwnsObjects) delete object;
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  std::vector<TItem> old;
  // Swapping empties the list before owned objects are deleted, so their destructors see an empty
  // list.
  old.swap(FList);
  if (OwnsObjects)
    for (TItem& item : old) delete item.Object;
  Changed();
}

bool TStringList::Find(const String& s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareStrings(FList[size_t(mid)].S, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Outside dupAccept the search stops at the first match; with dupAccept it keeps narrowing
        // left to the first equal entry. In ["a","b","b","c"], Find("b") gives index 1 either way;
        // Find("bb") in ["a","c"] returns false with index 1.
        if (Duplicates != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int TStringList::IndexOf(const String& s) const {
  if (!FSorted) return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

void TStringList::Sort() {
  Changing();
  // A stable sort keeps equal strings in their previous relative order.
  std::stable_sort(FList.begin(), FList.end(),
                   [this](const TItem& a, const TItem& b) { return CompareStrings(a.S, b.S) < 0; });
  Changed();
}

void TStringList::SetSorted(bool value) {
  if (value == FSorted) return;
  // Sorting happens before the flag is set, so turning Sorted on leaves the list already in order.
  if (value) Sort();
  FSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == CaseSensitive()) return;
  TStrings::SetCaseSensitive(value);
  // Order depends on the comparison, so a sorted list must re-sort when case sensitivity changes.
  if (FSorted) Sort();
}

void TStringList::SetUpdateState(bool updating) {
  // While FUpdating is set, Changed and Changing stay silent; on the outermost EndUpdate it is
  // cleared first so the single OnChange for the batch fires.
  FUpdating = updating;
  if (updating)
    Changing();
  else
    Changed();
}

void TStringList::Changed() {
  if (!FUpdating && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (!FUpdating && OnChanging) OnChanging(this);
}

// ---- TStream

int64_t TStream::Size() {
  int64_t pos = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  // The size comes from seeking to the end, and the previous position is restored afterwards.
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // A count of 0 always succeeds without calling Read; a short read or a negative count raises
  // EReadError.
  if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    // A count of 0 rewinds the source and copies all of it; otherwise copying starts at the
    // source's current position.
    source.SetPosition(0);
    count = source.Size();
  }
  const int64_t total = count;
  uint8_t buffer[64 * 1024];
  while (count > 0) {
    // The copy goes in chunks of at most 64 KiB: 100000 bytes move as 65536 and then 34464.
    int64_t n = std::min<int64_t>(count, sizeof buffer);
    source.ReadBuffer(buffer, n);
    WriteBuffer(buffer, n);
    count -= n;
  }
  return total;
}

// ---- memory streams

int64_t TCustomMemoryStream::Read(void* buffer, int64_t count) {
  // Reading at or past the end returns 0 rather than failing.
  if (count <= 0 || FPosition >= FSize) return 0;
  int64_t n = std::min(count, FSize - FPosition);
  std::memcpy(buffer, FMemory + FPosition, size_t(n));
  FPosition += n;
  return n;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize;
  int64_t target = base + offset;
  // Seeking before the start clamps to 0; seeking past the end is allowed and only later writes
  // fill the gap.
  if (target < 0) target = 0;
  FPosition = target;
  return FPosition;
}

void TCustomMemoryStream::SetPointer(uint8_t* memory, int64_t size) {
  FMemory = memory;
  FSize = size;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) {
  // The whole content is written regardless of the current position.
  if (FSize) stream.WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const String& fileName) {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

void TMemoryStream::Reserve(int64_t capacity) {
  if (capacity < 0 || uint64_t(capacity) > FData.max_size()) throw EOutOfResources("Out of memory while expanding memory stream");
  if (uint64_t(capacity) > FData.size()) {
    // Growth is at least half the current buffer size: with 1000 bytes held, reserving 1001 grows
    // to 1500, which keeps repeated small writes from reallocating each time.
    size_t grow = std::max<size_t>(size_t(capacity), FData.size() + FData.size() / 2);
    FData.resize(grow);
    // Resizing may move the buffer, so FMemory must be updated; FData's size is the capacity,
    // while FSize stays the logical length.
    SetPointer(FData.data(), FSize);
  }
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t end = FPosition + count;
  Reserve(end);
  // A write past the end leaves zeros between, as SetSize would.
  if (FPosition > FSize) std::memset(FData.data() + FSize, 0, size_t(FPosition - FSize));
  std::memcpy(FData.data() + FPosition, buffer, size_t(count));
  FPosition = end;
  if (end > FSize) FSize = end;
  return count;
}

void TMemoryStream::SetSize(int64_t newSize) {
  const int64_t oldSize = FSize;
  Allocate(newSize);
  // Unlike Allocate, only the newly added bytes are zeroed; existing content is kept.
  if (newSize > oldSize) std::memset(FData.data() + oldSize, 0, size_t(newSize - oldSize));
}

void TMemoryStream::Allocate(int64_t newSize) {
  if (newSize < 0) throw EStreamError("Invalid stream size");
  Reserve(newSize);
  FSize = newSize;
  // Shrinking below the position pulls the position back to the new end.
  if (FPosition > newSize) FPosition = newSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  // The buffer's storage is released, not just emptied.
  FData.shrink_to_fit();
  SetPointer(nullptr, 0);
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  // The source is rewound and read in full, and this stream is left positioned at its start.
  stream.SetPosition(0);
  int64_t size = stream.Size();
  SetSize(size);
  if (size) stream.ReadBuffer(FData.data(), size);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const String& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
  LoadFromStream(stream);
}

void TMemoryStream::LoadFromBytes(const void* data, size_t size) {
  Allocate(int64_t(size));
  if (size) std::memcpy(FData.data(), data, size);
  FPosition = 0;
}

TBytesStream::TBytesStream(const void* data, size_t size) {
  // Only the pointer is stored, so the caller's memory must outlive this stream; the const_cast is
  // harmless since Write refuses every call.
  SetPointer(static_cast<uint8_t*>(const_cast<void*>(data)), int64_t(size));
}

int64_t TBytesStream::Write(const void*, int64_t) { throw EWriteError("Stream write error"); }

// ---- TFileStream

static std::FILE* OpenFile(const String& fileName, const char* mode) {
#ifdef _WIN32
  // The mode letters are plain ASCII, so widening each char is enough; the file name goes through
  // UTF-8 conversion for the wide API.
  std::wstring wideMode(mode, mode + std::strlen(mode));
  return _wfopen(Utf8ToWide(fileName).c_str(), wideMode.c_str());
#else
  return std::fopen(fileName.c_str(), mode);
#endif
}

TFileStream::TFileStream(const String& fileName, unsigned mode) : FFileName(fileName) {
  // fmCreate sets all its bits, so it is tested as a whole; "w+b" truncates an existing file.
  if ((mode & fmCreate) == fmCreate) {
    FHandle = OpenFile(fileName, "w+b");
    if (!FHandle) throw EFCreateError("Cannot create file \"" + fileName + "\"");
    return;
  }
  // Only the low two bits pick the access; write and read-write both open with "r+b", which
  // requires the file to exist.
  const char* how = (mode & 3) == fmOpenRead ? "rb" : "r+b";
  FHandle = OpenFile(fileName, how);
  if (!FHandle) throw EFOpenError("Cannot open file \"" + fileName + "\"");
}

TFileStream::~TFileStream() {
  if (FHandle) std::fclose(FHandle);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // fread may return fewer bytes at end of file or on error; ReadBuffer turns a short count into
  // EReadError.
  return int64_t(std::fread(buffer, 1, size_t(count), FHandle));
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  return int64_t(std::fwrite(buffer, 1, size_t(count), FHandle));
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
#ifdef _WIN32
  // On failure the result is -1, which callers such as Position and Size pass through unchanged.
  if (_fseeki64(FHandle, offset, whence) != 0) return -1;
  return _ftelli64(FHandle);
#else
  if (fseeko(FHandle, offset, whence) != 0) return -1;
  return ftello(FHandle);
#endif
}

void TFileStream::SetSize(int64_t newSize) {
  int64_t size = Size();
  if (newSize == size) return;
  // Files can only grow here; a smaller size raises EStreamError.
  if (newSize < size) throw EStreamError("Cannot truncate file \"" + FFileName + "\"");
  int64_t pos = Position();
  Seek(size, soBeginning);
  // Zeros are written at the end in chunks of at most 64 KiB: growing from 10 to 100 bytes writes
  // a single 90-byte chunk.
  std::vector<uint8_t> zeros(size_t(std::min<int64_t>(newSize - size, 1 << 16)));
  for (int64_t left = newSize - size; left > 0;) {
    int64_t n = std::min<int64_t>(left, int64_t(zeros.size()));
    WriteBuffer(zeros.data(), n);
    left -= n;
  }
  // The caller's position is restored after the padding is written.
  Seek(pos, soBeginning);
}
