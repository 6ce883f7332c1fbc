// aurvend: the main window. With --captura it renders the window off-screen to a PNG and exits:
//   aurvend --captura ARCHIVO.png [--pmc ARCHIVO | --clp ARCHIVO] [--pagina N]
//           [--sas ARCHIVO --desde AAAA-MM-DD --hasta AAAA-MM-DD [--factor F]]
// With --sas the loaded model also runs "Calcular solo las R.O." on that series (page 6 shows its
// results).
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <iostream>
#include <string>

#include "app/uAurvend.h"
#include "app/ulogoZorvek.h"
#include "charts/uimagenes.h"
#include "farm/ucarpetas.h"
#include "num/uauxiliares.h"
#include "workflows/wrestricciones.h"

namespace {

struct TOpcionesCaptura {
  std::string archivo, pmc, clp, sas;
  double desde = 0, hasta = 0, factor = 0;
  bool conFactor = false;
  int pagina = 5;
};

// The dialogs of a capture: nothing is asked; a message goes to the error output.
class TDialogosCaptura : public TDialogos {
public:
  // Only the series of a capture with --sas is chosen; nothing else is asked.
  std::optional<std::string> AbrirArchivo(const std::string& d, const TFiltroDialogo&) override {
    if (d == "odProcesarSeries" && !series.empty()) return series;
    return {};
  }
  std::optional<std::string> GuardarArchivo(const std::string&, const TFiltroDialogo&) override { return {}; }
  void Informar(const std::string& t) override { std::cerr << t << "\n"; }
  void Error(const std::string& t) override {
    std::cerr << t << "\n";
    fallo = true;
  }
  bool Confirmar(const std::string&, const std::string&) override { return false; }
  std::optional<std::string> PedirTexto(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
  bool fallo = false;
  std::string series;
};

int Uso() {
  std::cerr << "Uso: aurvend [--captura ARCHIVO.png [--pmc ARCHIVO | --clp ARCHIVO] [--pagina N]\n"
               "               [--sas ARCHIVO --desde AAAA-MM-DD --hasta AAAA-MM-DD [--factor F]]]\n";
  return 2;
}

// Reads the options of a capture; false (its reason, if any, on the error output) when they are not
// valid.
bool LeerOpcionesCaptura(int argc, char** argv, TOpcionesCaptura& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto valor = [&]() -> std::string {
      if (i + 1 >= argc) throw Exception("Falta el valor de la opción " + a);
      return argv[++i];
    };
    try {
      if (a == "--captura")
        o.archivo = valor();
      else if (a == "--pmc")
        o.pmc = valor();
      else if (a == "--clp")
        o.clp = valor();
      else if (a == "--pagina")
        o.pagina = StrToInt(valor());
      else if (a == "--sas")
        o.sas = valor();
      else if (a == "--desde")
        o.desde = TextoAFecha(valor());
      else if (a == "--hasta")
        o.hasta = TextoAFecha(valor());
      else if (a == "--factor") {
        o.factor = StrToReal(valor());
        o.conFactor = true;
      } else
        return false;
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return false;
    }
  }
  const bool roValido =
      o.sas.empty() || (o.desde > 0 && o.hasta >= o.desde && !(o.pmc.empty() && o.clp.empty()));
  return !o.archivo.empty() && (o.pmc.empty() || o.clp.empty()) && o.pagina >= 2 && o.pagina <= 6 && roValido;
}

// Renders the window (with the model of the options loaded and simulated) to the PNG file.
int Capturar(const TOpcionesCaptura& o) {
  auto dialogos = std::make_unique<TDialogosCaptura>();
  TDialogosCaptura* d = dialogos.get();
  d->series = o.sas;
  std::unique_ptr<TOperacionesBD> bd;
  if (o.conFactor) {
    bd = std::make_unique<TOperacionesBD>(OperacionesBD());
    bd->FactorSMEC = FactorFijo(o.factor);
  }
  TFormAurvend ventana(std::move(dialogos), std::move(bd));
  TDataModule1 DataModule1;
  ventana.show();
  QCoreApplication::processEvents();
  if (!o.pmc.empty() || !o.clp.empty()) {
    ventana.Ejecutar([&] {
      if (!o.pmc.empty())
        ventana.CargarModeloCalibrado(o.pmc);
      else
        ventana.CargarCalibrador(o.clp);
      ventana.btCalcularClick();
    });
    if (!d->fallo && !o.sas.empty()) {
      ventana.BaseDatos.FechaDesde->setDate(QDate(1899, 12, 30).addDays(static_cast<qint64>(o.desde)));
      ventana.BaseDatos.FechaHasta->setDate(QDate(1899, 12, 30).addDays(static_cast<qint64>(o.hasta)));
      // The factor given is typed in its box, as a user would: the run then needs no database.
      if (o.conFactor) ventana.Usuario.eFactorSMEC1->PonerTexto(RealATextoGeneral(o.factor));
      ventana.Ejecutar([&] { ventana.btProcesarRestriccionesClick(); });
    }
    if (d->fallo) return 1;
  }
  try {
    GuardarImagen(ventana.Captura(o.pagina), o.archivo, "png");
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  std::cout << "Captura guardada en: " << o.archivo << "\n";
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  // A capture needs no display.
  bool captura = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--captura") captura = true;
  if (captura && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  QApplication app(argc, argv);
  // The toolkit's own dialogs (files, questions, buttons) in Spanish, when its translations are
  // installed.
  QTranslator traduccionQt;
  if (traduccionQt.load(QLocale(QLocale::Spanish), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&traduccionQt);
  LeerFormatosDelSistema();
  GuardarFormatosUsuario();
  try {
    CarpetaBase();
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
  }

  if (!captura) {
    TFormAurvend ventana;
    TDataModule1 DataModule1;
    ventana.show();
    return app.exec();
  }

  TOpcionesCaptura o;
  if (!LeerOpcionesCaptura(argc, argv, o)) return Uso();
  return Capturar(o);
}
