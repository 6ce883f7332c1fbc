#pragma once
// A small in-memory table of texts read like a database cursor.
//
// Invariants: RecordCount and FieldCount are fixed at creation; every record holds FieldCount texts
// (empty at creation); field names (`nombreCampo`) are stored in lower case by whoever fills the set,
// so lookup ignores the case of the name asked for. The cursor is −1 before the first access and
// RecordCount once past the end; `Eof` and `FieldAt` move a fresh set onto its first record.
// Values are stored exactly as delivered and converted only when read through a TField.
#include <string>
#include <vector>

#include "db/ufields.h"

class TDataSetGenerico;

struct TDescripcionDeCampo {
  std::string nombreCampo; // field name, lower case
  std::string infoCampo;   // a second text from the gateway, stored and never interpreted
};
using TDescripcionDeCampos = std::vector<TDescripcionDeCampo>;

class TDataRecord {
public:
  TDataRecord(TDataSetGenerico* dataset, int nCampos) : dataset_(dataset), valores_(size_t(nCampos)) {}
  // Field index 0 … FieldCount − 1 ("List index out of bounds (i)" otherwise).
  const std::string& GetValue(int i) const;
  void SetValue(int i, std::string valor);
  TDataSetGenerico* DataSet() const { return dataset_; }

private:
  TDataSetGenerico* dataset_;
  std::vector<std::string> valores_;
};

// The ordered records of one data set.
class TDataRecords {
public:
  TDataRecords(TDataSetGenerico* dataset, int nRegistros, int nCampos);
  int Count() const { return int(registros_.size()); }
  // Index 0 … Count − 1 ("List index out of bounds (i)" otherwise).
  TDataRecord& Item(int i);
  const TDataRecord& Item(int i) const;
  TDataSetGenerico* DataSet() const { return dataset_; }

private:
  TDataSetGenerico* dataset_;
  std::vector<TDataRecord> registros_;
};

// Refers back to its data set; it has no operations of its own.
class TFieldListEmulator {
public:
  explicit TFieldListEmulator(TDataSetGenerico* dataset) : dataset_(dataset) {}
  TDataSetGenerico* DataSet() const { return dataset_; }

private:
  TDataSetGenerico* dataset_;
};

class TDataSetGenerico {
public:
  // R records of F empty values, F descriptors with empty texts, cursor −1.
  TDataSetGenerico(int nRegistros, int nCampos);
  virtual ~TDataSetGenerico() = default;
  // Records refer back to their set: a set is neither copied nor moved.
  TDataSetGenerico(const TDataSetGenerico&) = delete;
  TDataSetGenerico& operator=(const TDataSetGenerico&) = delete;

  int RecordCount() const { return nRegistros_; }
  int FieldCount() const { return nCampos_; }
  int Cursor() const { return cursor_; }

  // Cursor := 0; record 0, or nullptr without records.
  TDataRecord* First();
  // Cursor + 1; that record, or nullptr (cursor := RecordCount) past the end.
  TDataRecord* Next();
  // Past the last record? A fresh set first moves onto record 0.
  bool Eof();
  TDataRecord& RecordAt(int i);
  // The index of the field named `nombre` (ASCII case ignored); " No se encuentra el campo: " + nombre
  // when absent.
  int IndexOfField(const std::string& nombre) const;
  // A copy of the current record's value (a fresh set first moves onto record 0).
  TField FieldAt(int i);
  TField FieldByName(const std::string& nombre) { return FieldAt(IndexOfField(nombre)); }

  TDescripcionDeCampos& Descripciones() { return descripciones_; }
  const TDescripcionDeCampos& Descripciones() const { return descripciones_; }
  TDataRecords& Registros() { return registros_; }
  TFieldListEmulator& Campos() { return campos_; }

private:
  int nRegistros_, nCampos_;
  int cursor_ = -1;
  TDescripcionDeCampos descripciones_;
  TDataRecords registros_;
  TFieldListEmulator campos_;
};
