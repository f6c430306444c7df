#!/usr/bin/python3
"""The man pages cannot fall behind the programs: every key the settings know,
with its default, and every option and verb the usage texts name, are asked of the
built programs themselves and looked up in the pages' Markdown sources.

    confere_manual.py VAULTRUN ZOZEDAD PASTA_DAS_PAGINAS
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

VAULTRUN, ZOZEDAD, PAGINAS = sys.argv[1:4]


def roda(programa, *argumentos):
    """The program copied into a scratch folder (no CONFIG.ini beside it: every
    key at its default) and run there without a display."""
    with tempfile.TemporaryDirectory() as pasta:
        copia = os.path.join(pasta, os.path.basename(programa))
        shutil.copy2(programa, copia)
        ambiente = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        ambiente["LC_ALL"] = "C.UTF-8"
        p = subprocess.run([copia, *argumentos], cwd=pasta, env=ambiente, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=60)
        return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8")


def pagina(nome):
    with open(os.path.join(PAGINAS, nome + ".8.md"), encoding="utf-8") as f:
        # Markdown escapes a leading dash as "\-".
        return f.read().replace("\\-", "-")


def opcoes(uso):
    return sorted(set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*|-[a-z])(?![\w-])", uso)))


def nomeada(texto, opcao):
    return re.search(r"(?<![\w-])" + re.escape(opcao) + r"(?![\w-])", texto) is not None


class PaginasDeManual(unittest.TestCase):
    def test_chaves_com_seus_padroes(self):
        codigo, saida, erros = roda(ZOZEDAD, "--mostrar")
        self.assertEqual(codigo, 0, erros)
        linhas = [l for l in saida.splitlines() if l]
        self.assertGreater(len(linhas), 30, saida)
        texto = pagina("vaultrun")
        for linha in linhas:
            chave, _, padrao = linha.partition("=")
            with self.subTest(chave=chave):
                if padrao == "****":  # a password: its default is not shown
                    esperado = f"`{chave}` (default: `"
                elif padrao == "":
                    esperado = f"`{chave}` (default: empty)"
                else:
                    esperado = f"`{chave}` (default: `{padrao}`)"
                self.assertTrue(esperado in texto, f"vaultrun.8.md lacks {esperado!r}")

    def test_opcoes_do_vaultrun(self):
        codigo, uso, erros = roda(VAULTRUN, "--help")
        self.assertEqual(codigo, 0, erros)
        nomes = opcoes(uso)
        self.assertIn("--sem-janela", nomes)
        texto = pagina("vaultrun")
        for opcao in nomes:
            with self.subTest(opcao=opcao):
                self.assertTrue(nomeada(texto, opcao), f"vaultrun.8.md does not name {opcao}")

    def test_verbos_e_testes_do_zozedad(self):
        codigo, uso, erros = roda(ZOZEDAD, "--help")
        self.assertEqual(codigo, 0, erros)
        # After a wrong call the same usage goes to standard error, exit 2.
        codigo, _, usoErrado = roda(ZOZEDAD, "--opcao-que-nao-existe")
        self.assertEqual(codigo, 2, usoErrado)
        self.assertIn(uso, usoErrado)
        codigo, _, usoTestar = roda(ZOZEDAD, "--testar")
        self.assertEqual(codigo, 2, usoTestar)
        nomes = opcoes(uso + usoTestar)
        self.assertIn("--verificar", nomes)
        self.assertIn("--definir", nomes)
        testes = re.findall(r"^  (\w+) +\S", usoTestar, re.M)
        self.assertIn("banco", testes)
        texto = pagina("zozedad")
        for opcao in nomes:
            with self.subTest(opcao=opcao):
                self.assertTrue(nomeada(texto, opcao), f"zozedad.8.md does not name {opcao}")
        for teste in testes:
            with self.subTest(teste=teste):
                self.assertTrue(f"`{teste}`" in texto, f"zozedad.8.md does not describe --testar {teste}")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
