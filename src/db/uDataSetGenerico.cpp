/*
 * Backs the table with bounds-checked reads and writes of values and records, and one cursor over
 * the records. Every bad index raises through FueraDeRango, naming the index. First, Next, Eof and
 * FieldAt share the cursor; Next stops it at RecordCount past the end.
 */
#include "db/uDataSetGenerico.h"

#include "num/xmatdefs.h"

namespace {
[[noreturn]] void FueraDeRango(int i) {
  throw Exception("List index out of bounds (" + std::to_string(i) + ")");
}
} // namespace

const std::string& TDataRecord::GetValue(int i) const {
  if (i < 0 || size_t(i) >= valores_.size()) FueraDeRango(i);
  return valores_[size_t(i)];
}

void TDataRecord::SetValue(int i, std::string valor) {
  if (i < 0 || size_t(i) >= valores_.size()) FueraDeRango(i);
  valores_[size_t(i)] = std::move(valor);
}

TDataRecords::TDataRecords(TDataSetGenerico* dataset, int nRegistros, int nCampos) : dataset_(dataset) {
  // A negative count reserves nothing and the loop adds no record, so Count is 0.
  registros_.reserve(size_t(nRegistros > 0 ? nRegistros : 0));
  for (int i = 0; i < nRegistros; ++i)
    registros_.emplace_back(dataset, nCampos);
}

TDataRecord& TDataRecords::Item(int i) {
  if (i < 0 || i >= Count()) FueraDeRango(i);
  return registros_[size_t(i)];
}

const TDataRecord& TDataRecords::Item(int i) const {
  if (i < 0 || i >= Count()) FueraDeRango(i);
  return registros_[size_t(i)];
}

TDataSetGenerico::TDataSetGenerico(int nRegistros, int nCampos)
    : nRegistros_(nRegistros > 0 ? nRegistros : 0), nCampos_(nCampos > 0 ? nCampos : 0),
      descripciones_(size_t(nCampos_)), registros_(this, nRegistros_, nCampos_), campos_(this) {}

TDataRecord* TDataSetGenerico::First() {
  cursor_ = 0;
  return nRegistros_ > 0 ? &registros_.Item(0) : nullptr;
}

TDataRecord* TDataSetGenerico::Next() {
  cursor_ = cursor_ + 1;
  if (cursor_ < nRegistros_) return &registros_.Item(cursor_);
  // Pinning stops repeated calls from pushing the cursor further. With 3 records, cursor 2 becomes
  // 3 and returns nullptr; another call makes it 4 and it is set back to 3.
  cursor_ = nRegistros_;
  return nullptr;
}

bool TDataSetGenerico::Eof() {
  // With no records, a fresh set's −1 becomes 0, which equals RecordCount, so Eof is true.
  if (cursor_ == -1) Next();
  return cursor_ >= nRegistros_;
}

TDataRecord& TDataSetGenerico::RecordAt(int i) {
  return registros_.Item(i);
}

int TDataSetGenerico::IndexOfField(const std::string& nombre) const {
  std::string buscado = nombre;
  // Only ASCII A–Z is lowered, and the stored names are compared unchanged.
  for (char& c : buscado)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  for (size_t i = 0; i < descripciones_.size(); ++i)
    if (descripciones_[i].nombreCampo == buscado) return int(i);
  throw Exception(" No se encuentra el campo: " + nombre);
}

TField TDataSetGenerico::FieldAt(int i) {
  if (cursor_ == -1) Next();
  // Past the end the cursor equals RecordCount, so Item raises instead of reading.
  return TField(registros_.Item(cursor_).GetValue(i));
}
