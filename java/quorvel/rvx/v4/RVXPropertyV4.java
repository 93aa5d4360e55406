package quorvel.rvx.v4;

/**
 * The 67 properties of a document, filled by {@link RVXnativeV4#getPropertyV4} and {@link RVXnativeV4#getPwdPropertyV4}.
 *
 * <p>A call stores all 67 fields, also when the engine reports an error: each
 * field gets the engine's bytes for it, read as modified UTF-8, or an empty
 * string when the engine reported nothing. What each property means and how
 * it is written (dates, counts, flags) is the engine's matter. An object
 * filled by a call belongs to the caller; the native library keeps no
 * reference to it.
 */
public class RVXPropertyV4 {
    static {
        RVXnativeV4.loadLibrary();
        initFIDs();
    }

    /** The document's title. */
    public String title;
    /** Its author. */
    public String author;
    /** Its keywords. */
    public String keyword;
    /** Its subject. */
    public String subject;
    /** Its comments. */
    public String comment;
    /** The author's manager. */
    public String manager;
    /** The company the document belongs to. */
    public String company;
    /** Its category. */
    public String category;
    /** When it was created. */
    public String createdate;
    /** Its revision. */
    public String revision;
    /** Who saved it last. */
    public String lastrevisor;
    /** How often it was revised. */
    public String revisioncount;
    /** When it was printed last. */
    public String lastprintdate;
    /** The total time it was edited. */
    public String edittime;
    /** The program that created it. */
    public String creator;
    /** The program that produced it. */
    public String producer;
    /** Whether it is encrypted, as the engine writes it. */
    public String encryptionflag;
    /** Its number of slides. */
    public String slides;
    /** Its number of paragraphs. */
    public String paragraphs;
    /** Its size in bytes. */
    public String bytes;
    /** Its number of notes. */
    public String notes;
    /** Its presentation format. */
    public String presentation;
    /** Its document type. */
    public String doctype;
    /** When it was saved last. */
    public String lastsavetime;
    /** Its owner. */
    public String owner;
    /** Its abstract. */
    public String m_abstract;
    /** The account it is billed to. */
    public String account;
    /** An address it names. */
    public String address;
    /** Its attachments. */
    public String attachments;
    /** Its authorization. */
    public String authorization;
    /** Whom it is billed to. */
    public String bill_to;
    /** Its blind-copy recipients. */
    public String blind_copy;
    /** Its copy recipients. */
    public String carbon_copy;
    /** Who checked it. */
    public String checked_by;
    /** The client it is for. */
    public String client;
    /** The department it belongs to. */
    public String department;
    /** Its descriptive name. */
    public String descriptive_name;
    /** Its descriptive type. */
    public String descriptive_type;
    /** Its destination. */
    public String destination;
    /** Its disposition. */
    public String disposition;
    /** The division it belongs to. */
    public String division;
    /** Its document number. */
    public String document_number;
    /** Its editor. */
    public String editor;
    /** Whom it is forwarded to. */
    public String forward_to;
    /** The group it belongs to. */
    public String group;
    /** Its language. */
    public String language;
    /** Its mail stop. */
    public String mail_stop;
    /** The matter it concerns. */
    public String matter;
    /** The office it belongs to. */
    public String office;
    /** The project it belongs to. */
    public String project;
    /** Its publisher. */
    public String publisher;
    /** Its purpose. */
    public String purpose;
    /** Whom it was received from. */
    public String received_from;
    /** Who recorded it. */
    public String recorded_by;
    /** When it was recorded. */
    public String recorded_date;
    /** Its reference. */
    public String reference;
    /** When it was revised. */
    public String revision_date;
    /** Notes on its revision. */
    public String revision_notes;
    /** The section it belongs to. */
    public String section;
    /** Its security classification. */
    public String security;
    /** Its source. */
    public String source;
    /** Its status. */
    public String status;
    /** A telephone number it names. */
    public String telephone_number;
    /** Its typist. */
    public String typist;
    /** The date of its version. */
    public String version_date;
    /** Notes on its version. */
    public String version_notes;
    /** Its version number. */
    public String version_number;

    /** An object whose fields are all null until a property call fills them. */
    public RVXPropertyV4() {
    }

    /** Looks up the field IDs that the native library uses for this class. */
    static native void initFIDs();
}
