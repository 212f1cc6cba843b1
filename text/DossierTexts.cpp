/*
 * Holds the French wording of the technical dossier as one flat table from key to text: headings,
 * parts list, switch positions, curve captions, stored settings, assembly notes and units. Nothing
 * is formatted here; the markers %1 and %2 stay in the texts for the caller to replace. Some
 * sentences come in variants that the caller chooses between, such as dossier.parts.total for "12
 * composants" and dossier.parts.totalOne for "1 composant".
 */
#include "text/DossierTexts.h"

// The map is const, so operator[] does not compile on it: look a key up with find, or with at,
// which throws std::out_of_range when the key is absent. Dots in a key carry no structure;
// "dossier.parts" is a text of its own as well as the prefix of others. Iteration follows the
// sorted keys, not the order written below, so "dossier.continued" comes before
// "dossier.document".
const std::map<std::string, std::string>& dossierTexts() {
    // A function-local static is built once, even when several threads make the first call
    // together. Keys must be unique: a repeated one compiles, but only one of its texts is kept.
    // Long texts are adjacent literals joined without a separator, so each piece needs its own
    // space at the break, as in "les sélecteurs à " followed by "leur position". A percent sign
    // without a digit, as in "100 %", is plain text, even beside a %1 in the same sentence. The \n
    // in dossier.notes.general separates its five paragraphs.
    static const std::map<std::string, std::string> table{
        {"dossier.document", "Dossier technique"},
        {"dossier.footer", "%1, révision %2"},
        {"dossier.produced", "produit par %1"},
        {"dossier.page", "page %1 / %2"},
        {"dossier.continued", "%1 (suite)"},
        {"dossier.sourceLoad", "Source et charge prévues"},
        {"dossier.source", "source"},
        {"dossier.load", "charge"},
        {"dossier.loadInfinite", "aucune (infinie)"},
        {"dossier.schematicPage", "Schéma"},
        {"dossier.schematicNone", "Ce schéma n'a pas de dessin."},
        {"dossier.input", "ENTRÉE"},
        {"dossier.output", "SORTIE"},
        {"dossier.parts", "Liste des composants"},
        {"dossier.parts.refs", "Repères"},
        {"dossier.parts.qty", "Qté"},
        {"dossier.parts.value", "Valeur"},
        {"dossier.parts.series", "Série"},
        {"dossier.parts.outOfSeries", "hors série"},
        {"dossier.parts.usual", "usuelle"},
        {"dossier.parts.free", "libre"},
        {"dossier.parts.total", "%1 composants"},
        {"dossier.parts.totalOne", "%1 composant"},
        {"dossier.kind.resistor", "Résistances"},
        {"dossier.kind.pot", "Potentiomètres"},
        {"dossier.kind.capacitor", "Condensateurs"},
        {"dossier.kind.inductor", "Selfs"},
        {"dossier.dcr", "résistance interne %1"},
        {"dossier.switches", "Les sélecteurs"},
        {"dossier.switches.position", "Position"},
        {"dossier.switches.parts", "Composants"},
        {"dossier.switches.freq", "Fréquence"},
        {"dossier.switches.refused", "non simulé : %1"},
        {"dossier.switches.silent", "aucun signal n'atteint la sortie"},
        {"dossier.switches.fixed", "%1 : une seule position, %2 monté à demeure"},
        {"dossier.curves.fixed", "%1 fixe (%2)"},
        {"dossier.curves", "Courbes de réponse"},
        {"dossier.curves.caption",
         "Chaque bouton de niveau est balayé à 0, 25, 50, 75 et 100 %, les autres boutons au neutre, les sélecteurs à "
         "leur position en service ; un bouton de largeur ou de fréquence, à son minimum puis à son maximum. Réponse "
         "du réseau seul, avec la source et la charge prévues ; l'échelle est centrée sur %1 dB, la perte d'insertion "
         "compensée par le gain du plug-in."},
        {"dossier.curves.captionOwnLevel",
         "Chaque bouton de niveau est balayé à 0, 25, 50, 75 et 100 %, les autres boutons au neutre, les sélecteurs à "
         "leur position en service ; un bouton de largeur ou de fréquence, à son minimum puis à son maximum. Réponse "
         "du réseau seul, avec la source et la charge prévues ; chaque graphe est centré sur le niveau de ses "
         "courbes, que le gain du plug-in (%1 dB) ne ramène pas autour de 0 dB."},
        {"dossier.curves.ownLevel",
         "Échelle centrée sur %1 dB, le niveau de ces courbes, qui sortiraient d'une échelle centrée sur %2 dB."},
        {"dossier.curves.widened", "Échelle étendue à ±%1 dB pour que chaque courbe s'y voie."},
        {"dossier.curves.widenedMost", "Échelle étendue à ±%1 dB, où se voient le plus de courbes."},
        {"dossier.curves.hidden", "Courbes hors de l'échelle : %1."},
        {"dossier.curves.silent", "Aucun signal n'atteint la sortie ; courbes sans tracé : %1."},
        {"dossier.curves.atMin", "%1 au minimum"},
        {"dossier.curves.range", "%1 à %2"},
        {"dossier.curves.atMax", "%1 au maximum"},
        {"dossier.curves.switchesAt", "Sélecteurs : %1"},
        {"dossier.curves.position", "%1 en position %2 (%3)"},
        {"dossier.settings", "Réglages mémorisés"},
        {"dossier.settings.caption", "La courbe de chaque réglage, et la position de ses commandes (0 à 100 %)."},
        {"dossier.settings.name", "Réglage"},
        {"dossier.settings.position", "position %1"},
        {"dossier.notes", "Notes de montage"},
        {"dossier.notes.general",
         "Le réseau est entièrement passif : il ne demande aucune alimentation et ne fait qu'atténuer. Au neutre, il "
         "perd environ %1 dB à 1 kHz ; un étage de gain placé après lui doit rattraper cette perte d'insertion.\nNe "
         "jamais brancher le réseau sur une entrée ou une sortie alimentée en 48 V (alimentation fantôme) : couper "
         "l'alimentation fantôme avant tout branchement. Une tension continue sur le réseau peut endommager les "
         "potentiomètres et produire des claquements violents.\nLes condensateurs sont non polarisés, de préférence à "
         "film ; une tolérance de 5 % ou mieux pour les condensateurs et de 1 % pour les résistances garde la réponse "
         "proche des courbes de ce dossier.\nLes courbes sont calculées avec la source et la charge prévues ; une "
         "autre impédance de source ou de charge les déplace. Le réseau doit être attaqué par une source basse "
         "impédance et chargé par une entrée haute impédance.\nUne valeur marquée « hors série » ne se trouve pas dans "
         "la série indiquée : l'obtenir par association de deux composants, ou revenir à la valeur de série la plus "
         "proche dans le plug-in."},
        {"dossier.notes.refused",
         "Au neutre, le circuit n'est pas simulé, et sa perte d'insertion n'est pas donnée. %1"},
        {"dossier.notes.silent",
         "Au neutre, aucun signal n'atteint la sortie : le réseau, tel qu'il est réglé, ne laisse rien passer."},
        {"dossier.notes.schematic", "Notes du schéma"},
        {"dossier.unit.hz", "Hz"},
        {"dossier.unit.khz", "kHz"},
        {"dossier.unit.db", "dB"},
    };
    // Returned by reference, so a call copies none of the texts. The reference, and pointers to
    // the strings inside, stay valid until static objects are destroyed; code that runs in later
    // destructors must not use them.
    return table;
}
