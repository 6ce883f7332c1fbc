#pragma once
// Shared pieces of the window tests: dialogs answered from a script, database operations over
// in-memory farms, and a window built with both.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/uAurvend.h"
#include "app/udialogos.h"
#include "farm/uparques_modeloteorico.h"

namespace ventana_prueba {

// Answers file dialogs from a queue (an empty entry cancels), Yes/No boxes from another, text questions
// from a third (an empty entry cancels); keeps every message and question shown.
struct TDialogosGuion : TDialogos {
  std::deque<std::optional<std::string>> archivos;
  std::deque<bool> respuestas;
  std::vector<std::string> dialogosAbiertos; // names of the file dialogs shown
  std::vector<TFiltroDialogo> filtros;
  std::deque<std::optional<std::string>> textos;
  std::vector<std::string> informes, errores, confirmaciones, preguntas;
  std::vector<std::string> abiertos; // files and folders handed to the desktop

  std::optional<std::string> Siguiente(const std::string& d, const TFiltroDialogo& f) {
    dialogosAbiertos.push_back(d);
    filtros.push_back(f);
    if (archivos.empty()) return std::nullopt;
    auto r = archivos.front();
    archivos.pop_front();
    return r;
  }
  std::optional<std::string> AbrirArchivo(const std::string& d, const TFiltroDialogo& f) override {
    return Siguiente(d, f);
  }
  std::optional<std::string> GuardarArchivo(const std::string& d, const TFiltroDialogo& f) override {
    return Siguiente(d, f);
  }
  void Informar(const std::string& t) override { informes.push_back(t); }
  void Error(const std::string& t) override { errores.push_back(t); }
  bool Abrir(const std::string& ruta) override {
    abiertos.push_back(ruta);
    return true;
  }
  bool Confirmar(const std::string& titulo, const std::string& t) override {
    confirmaciones.push_back(titulo + "|" + t);
    if (respuestas.empty()) return false;
    const bool r = respuestas.front();
    respuestas.pop_front();
    return r;
  }
  std::optional<std::string> PedirTexto(const std::string& titulo, const std::string& p,
                                        const std::string&) override {
    preguntas.push_back(titulo + "|" + p);
    if (textos.empty()) return std::nullopt;
    auto r = textos.front();
    textos.pop_front();
    return r;
  }
};

struct TVentana {
  TDialogosGuion* dialogos;
  TOperacionesBD* bd;
  std::unique_ptr<TFormAurvend> w;
  TFormAurvend* operator->() { return w.get(); }
};

// A window whose database operations are `bd` (default: each raises its "no database" message).
inline TVentana CrearVentana(std::unique_ptr<TOperacionesBD> bd = nullptr) {
  auto d = std::make_unique<TDialogosGuion>();
  TVentana v;
  v.dialogos = d.get();
  if (!bd) bd = std::make_unique<TOperacionesBD>(OperacionesBD());
  v.bd = bd.get();
  v.w = std::make_unique<TFormAurvend>(std::move(d), std::move(bd));
  return v;
}

} // namespace ventana_prueba
