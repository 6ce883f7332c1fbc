// Workflow "empirical model": farm model file and series file in, empirical model with its reports
// and charts in the farm's working folder out.
#include "workflows/wmodeloempirico.h"

#include "informes/uinformes_me.h"

// Builds the empirical model from an already loaded theoretical model; the two adjustment
// percentages go to TParque_ModeloEmpirico::Create unchanged.
std::unique_ptr<TParque_ModeloEmpirico> CrearModeloEmpirico(const TParque_ModeloTeorico& ModeloTeorico,
                                                            const std::string& archivoSeries,
                                                            int PorcentajeAjusteInf,
                                                            int PorcentajeAjusteSup) {
  // A local reports object: the address passed to Create is valid only until this function
  // returns.
  TInformesModeloEmpirico informes;
  return TParque_ModeloEmpirico::Create(ModeloTeorico, archivoSeries, PorcentajeAjusteInf,
                                        PorcentajeAjusteSup, &informes);
}

TModeloEmpiricoConParque CrearModeloEmpiricoDesdeArchivos(const std::string& archivoPmt,
                                                          const std::string& archivoSeries,
                                                          int PorcentajeAjusteInf, int PorcentajeAjusteSup) {
  TModeloEmpiricoConParque r;
  // The theoretical model is loaded first and kept in the result, so the model the empirical one
  // is built from is returned together with it.
  r.ModeloTeorico = TParque_ModeloTeorico::CreateLoadFromFile(archivoPmt);
  // Dereferencing assumes CreateLoadFromFile returned a model rather than null.
  r.ModeloEmpirico =
      CrearModeloEmpirico(*r.ModeloTeorico, archivoSeries, PorcentajeAjusteInf, PorcentajeAjusteSup);
  return r;
}
