// A program folder on the demo database with the lookup dispatcher pointed
// at a fresh query-definition file.
#pragma once

#include "lookup/lib_clscons3.h"
#include "lookup/mascaras.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

struct ConDefiniciones : ::testing::Test {
    kvtest::ProgramFolder pf{true};
    void SetUp() override {
        pf.connect();
        kv::objConsulta().gUsarMascarasConsultas = true;
        kv::objConsulta().gRutaMascaraConsultas = pf.path() + "consultas.kvs";
        kv::GrabaMascaraConsultas();
    }
};
