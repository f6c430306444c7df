#!/usr/bin/python3
"""The Grafana dashboard shipped for a fleet of servers parses, and every metric it
names is one the runner really writes: the names come from the metrics file a run of
the built Vaultrun leaves (a run that fails at once, with an FTP and an e-mail copy
configured, so the per-destination series are there too), never from a second list.

    confere_painel.py VAULTRUN PAINEL.json
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

VAULTRUN, PAINEL = sys.argv[1:3]


def metricas_de_uma_execucao():
    with tempfile.TemporaryDirectory() as pasta:
        programa = os.path.join(pasta, "Vaultrun")
        shutil.copy2(VAULTRUN, programa)
        metricas = os.path.join(pasta, "metricas")
        os.mkdir(metricas)
        config = ("[Sistema]\r\nGBAK=/usr/bin/gbak\r\nOrigem=/dados/BASE.FDB\r\n"
                  f"Destino={pasta}/nao-existe/\r\nMetricas={metricas}\r\n"
                  "FTPHost=127.0.0.1\r\nFTPPort=1\r\nEmailSMTP=127.0.0.1\r\nEmailPort=1\r\n"
                  "EmailDest=a@example.com\r\nEmailFalha=0\r\n")
        with open(os.path.join(pasta, "CONFIG.ini"), "w", encoding="utf-8") as f:
            f.write(config)
        ambiente = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        ambiente["LC_ALL"] = "C.UTF-8"
        p = subprocess.run([programa, "--sem-janela"], cwd=pasta, env=ambiente, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=120)
        arquivo = os.path.join(metricas, "vaultrun_BASE.prom")
        if not os.path.exists(arquivo):
            raise AssertionError(f"the run wrote no metrics file (exit {p.returncode}): {p.stderr.decode()}")
        with open(arquivo, encoding="utf-8") as f:
            texto = f.read()
    return {l.split("{")[0].split(" ")[0] for l in texto.splitlines() if l and not l.startswith("#")}


def consultas(no):
    """Every PromQL text in the dashboard: panel targets and template variables."""
    if isinstance(no, dict):
        for chave, valor in no.items():
            if chave in ("expr", "definition") and isinstance(valor, str):
                yield valor
            elif chave == "query" and isinstance(valor, str):
                yield valor
            else:
                yield from consultas(valor)
    elif isinstance(no, list):
        for item in no:
            yield from consultas(item)


class PainelGrafana(unittest.TestCase):
    def test_metricas_do_painel_sao_as_do_executor(self):
        with open(PAINEL, encoding="utf-8") as f:
            painel = json.load(f)
        escritas = metricas_de_uma_execucao()
        self.assertIn("vaultrun_last_run_success", escritas)
        self.assertIn("vaultrun_offsite_success", escritas)
        nomes = {n for c in consultas(painel) for n in re.findall(r"\bvaultrun_[a-z0-9_]+", c)}
        self.assertIn("vaultrun_last_success_timestamp_seconds", nomes)
        for nome in sorted(nomes):
            with self.subTest(metrica=nome):
                self.assertIn(nome, escritas, "the dashboard names a metric no run writes")

    def test_uma_linha_por_servidor_e_banco(self):
        with open(PAINEL, encoding="utf-8") as f:
            painel = json.load(f)
        tabelas = [p for p in painel["panels"] if p.get("type") == "table"]
        self.assertTrue(tabelas, "no table panel")
        for alvo in tabelas[0]["targets"]:
            with self.subTest(consulta=alvo["expr"]):
                # An instant query per column, merged on the labels instance and database.
                self.assertTrue(alvo.get("instant"))
                self.assertEqual(alvo.get("format"), "table")
        self.assertIn("merge", [t["id"] for t in tabelas[0].get("transformations", [])])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
